// SPDX-License-Identifier: MIT
#include "tests/support/recorded_progress.h"

#include "platform/core/progress.h"

namespace {

// Logs progress calls in one program-wide list, which is not cleared here, and requests a stop
// once when the countdown reaches zero.
int calls_until_stop = 0;

}  // namespace

std::vector<ProgressCall>& RecordedProgress() {
  static std::vector<ProgressCall> calls;
  return calls;
}

void StopAtProgressCall(int calls) {
  calls_until_stop = calls;
}

void ProgressPump(HWND, int remaining, int total) {
  RecordedProgress().push_back({remaining, total});
  if (calls_until_stop > 0 && --calls_until_stop == 0) RequestDecodeStop();
}
