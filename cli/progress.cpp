// SPDX-License-Identifier: MIT
// The command line's progress routine: the percentage done on standard error, rewritten in place,
// when standard error is a terminal.
#include "cli/progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

bool enabled = false;
bool shown = false;
std::string label;
int last_remaining = -1;  // of the last call

// The same contract as the viewer's caption: a new figure once every 64 output lines. The
// parallel decode calls again with the row it reported last while no new row is done (so that a
// window would be served): such a call shows nothing again, so that the line is the same on any
// number of threads.
void ShowPercentage(void*, int remaining, int total) {
  int done = total - remaining;
  bool again = remaining == last_remaining;
  last_remaining = remaining;
  if (!enabled || total <= 0 || done % 64 != 0 || again) return;
  int percent = static_cast<int>(static_cast<long>(done) * 100 / total);
  std::fprintf(stderr, "\r%s %d%%", label.c_str(), percent);
  std::fflush(stderr);
  shown = true;
}

Progress progress;

}  // namespace

Progress* StartProgress(const std::string& name) {
  enabled = isatty(STDERR_FILENO) == 1;
  shown = false;
  label = name;
  last_remaining = -1;
  progress.show = ShowPercentage;
  return &progress;
}

void EndProgress() {
  if (shown) std::fputs("\r\033[K", stderr);
  shown = false;
}
