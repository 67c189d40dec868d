// The command line's progress routine: the percentage done on standard error, rewritten in place,
// when standard error is a terminal.
#include "cli/progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/core/progress.h"

namespace {

bool enabled = false;
bool shown = false;
std::string label;

}  // namespace

void StartProgress(const std::string& name) {
  enabled = isatty(STDERR_FILENO) == 1;
  shown = false;
  label = name;
}

void EndProgress() {
  if (shown) std::fputs("\r\033[K", stderr);
  shown = false;
}

// The same contract as the viewer's caption: a new figure once every 64 output lines.
void ProgressPump(HWND, int remaining, int total) {
  int done = total - remaining;
  if (!enabled || total <= 0 || done % 64 != 0) return;
  int percent = static_cast<int>(static_cast<long>(done) * 100 / total);
  std::fprintf(stderr, "\r%s %d%%", label.c_str(), percent);
  std::fflush(stderr);
  shown = true;
}
