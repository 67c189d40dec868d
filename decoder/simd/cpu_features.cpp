// SPDX-License-Identifier: MIT
#include "decoder/simd/cpu_features.h"

#include <cstdlib>

// Decides on the first call and keeps the answer, so later environment changes go unnoticed.
bool UseAvx2Paths() {
  static const bool use = std::getenv("KESTRIX_BASELINE") == nullptr &&
                          __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
  return use;
}
