// SPDX-License-Identifier: MIT
// The tests' progress routine: it records every call, and asks the decode to stop at the call a
// test names.
#pragma once

#include <vector>

struct ProgressCall {
  int remaining, total;
};

std::vector<ProgressCall>& RecordedProgress();
// From now on the `calls`-th call of the progress routine (counted from 1, anew at each call of
// this) asks the decode under way to stop; 0: none does.
void StopAtProgressCall(int calls);
