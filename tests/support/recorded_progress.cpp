// SPDX-License-Identifier: MIT
#include "tests/support/recorded_progress.h"

namespace {

int calls_until_stop = 0;

void Record(void* context, int remaining, int total) {
  RecordedProgress().push_back({remaining, total});
  // The count falls only while it is above 0, so after StopAtProgressCall(3) the third call asks
  // for the stop and later ones don't. The cast relies on RecordingProgress making the record its
  // own context.
  if (calls_until_stop > 0 && --calls_until_stop == 0) AskToStop(static_cast<Progress*>(context));
}

}  // namespace

std::vector<ProgressCall>& RecordedProgress() {
  static std::vector<ProgressCall> calls;
  return calls;
}

void StopAtProgressCall(int calls) {
  calls_until_stop = calls;
}

Progress* RecordingProgress() {
  static Progress progress;
  progress.show = Record;
  progress.context = &progress;
  progress.stop.store(false);
  return &progress;
}
