#include "tests/support/recorded_progress.h"

#include "platform/core/progress.h"

std::vector<ProgressCall>& RecordedProgress() {
  static std::vector<ProgressCall> calls;
  return calls;
}

void ProgressPump(HWND, int remaining, int total) {
  RecordedProgress().push_back({remaining, total});
}
