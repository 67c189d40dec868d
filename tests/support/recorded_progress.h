// SPDX-License-Identifier: MIT
// The tests' progress record: it records every call of its show, and asks the decode to stop at
// the call a test names.
#pragma once

#include <vector>

#include "platform/core/progress.h"

struct ProgressCall {
  int remaining, total;
};

std::vector<ProgressCall>& RecordedProgress();
// From now on the `calls`-th call of the show (counted from 1, anew at each call of this) asks the
// decode under way to stop; 0: none does.
void StopAtProgressCall(int calls);
// The record for the next decode, its stop cleared.
Progress* RecordingProgress();
