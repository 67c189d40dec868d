// SPDX-License-Identifier: MIT
// ConstMultiply without tables, for the transforms that run in SIMD registers: the two table
// parts of a constant w are exact integer functions of the operand's bytes,
//   low_part[lo]  = low_whole * lo + MulRound(lo, low_fraction)          lo = x & 0xFF
//   high_part[hi] = high_whole * hi + MulRound(hi, high_fraction)        hi = x >> 8 (signed)
// with MulRound(v, f) = (v * f + 2^14) >> 15, and high_part limited to 32767 for hi >= high_limit
// and to -32768 for hi <= low_limit. The parameters of every constant are found from its table
// and checked against all 256 entries of both parts, so the sum equals ConstMultiply for every
// 16-bit operand (the tests check all 65536).
#pragma once

#include <cstdint>

#include "decoder/multiply_tables.h"

struct MultiplyByArithmetic {
  int16_t low_whole, low_fraction;
  int16_t high_whole, high_fraction;
  int16_t high_limit;  // smallest hi whose high part is 32767 (128: none)
  int16_t low_limit;   // largest hi whose high part is -32768 (-129: none)
};

// The parameters of a constant's table; MULTIPLY_TABLE_COUNT gives those of the constant 1,
// which leaves every operand as it is. Null if no parameters reproduce the table.
const MultiplyByArithmetic* GetMultiplyByArithmetic(int which);

// (v * f + 2^14) >> 15: the rounded high half of a product, as one SIMD instruction has it.
inline int MulRound(int v, int f) {
  return (v * f + 16384) >> 15;
}

// The same sum as ConstMultiply, from the parameters.
inline int16_t ConstMultiplyByArithmetic(const MultiplyByArithmetic& p, int16_t x) {
  int lo = x & 0xFF, hi = x >> 8;
  int low = p.low_whole * lo + MulRound(lo, p.low_fraction);
  int high = static_cast<int16_t>(p.high_whole * hi + MulRound(hi, p.high_fraction));
  if (hi >= p.high_limit) high = 32767;
  if (hi <= p.low_limit) high = -32768;
  return static_cast<int16_t>(low + high);
}
