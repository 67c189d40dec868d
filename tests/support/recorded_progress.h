// The tests' progress routine: it records every call.
#pragma once

#include <vector>

struct ProgressCall {
  int remaining, total;
};

std::vector<ProgressCall>& RecordedProgress();
