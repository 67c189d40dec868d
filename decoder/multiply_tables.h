// SPDX-License-Identifier: MIT
// Multiplication by the transforms' constants: two table lookups and one addition.
#pragma once

#include <cstdint>

// The product table of one constant w: low_part[i] = w * i and high_part[i] = w * s * 256
// (s = i for i < 128, else i - 256), each rounded to the nearest integer, the latter limited to
// the 16-bit range.
struct MultiplyTable {
  int16_t low_part[256];
  int16_t high_part[256];
};

// The nineteen constants, in the order of their tables. k = 1/sqrt(2);
// b(n) = 1/(2 cos((2n+1) pi/8)) for n = 0, 1; a(n) = 1/(2 cos((2n+1) pi/16)) for n = 0..3.
enum MultiplyConstant {
  MUL_K,
  MUL_B0,
  MUL_B1,
  MUL_B0_B0,
  MUL_B1_B1,
  MUL_A0,
  MUL_A1,
  MUL_A2,
  MUL_A3,
  MUL_A0_A0,
  MUL_A0_A1,
  MUL_A0_A2,
  MUL_A0_A3,
  MUL_A1_A1,
  MUL_A1_A2,
  MUL_A1_A3,
  MUL_A2_A2,
  MUL_A2_A3,
  MUL_A3_A3,
  MULTIPLY_TABLE_COUNT
};

// The constant's value, from its definition.
double MultiplyConstantValue(MultiplyConstant which);

// Which constant serves which product in the joins of the Lee transform, for the reference
// transform (transform_reference.h) and the SIMD transforms alike.

// The factor of row or column index n at a level of size N: a(n) at 8, b(n) at 4, k at 2.
constexpr MultiplyConstant LevelFactor(int size, int n) {
  if (size == 8) return static_cast<MultiplyConstant>(MUL_A0 + n);
  if (size == 4) return static_cast<MultiplyConstant>(MUL_B0 + n);
  return MUL_K;
}

inline constexpr MultiplyConstant A_PRODUCTS[4][4] = {
    {MUL_A0_A0, MUL_A0_A1, MUL_A0_A2, MUL_A0_A3},
    {MUL_A0_A1, MUL_A1_A1, MUL_A1_A2, MUL_A1_A3},
    {MUL_A0_A2, MUL_A1_A2, MUL_A2_A2, MUL_A2_A3},
    {MUL_A0_A3, MUL_A1_A3, MUL_A2_A3, MUL_A3_A3},
};

// The product of the factors of row i and column j at a level of size 8 or 4, taken as one
// constant: a(i) a(j) at 8; at 4, b(0) b(0), b(1) b(1), and k for b(0) b(1).
constexpr MultiplyConstant ProductFactor(int size, int i, int j) {
  if (size == 8) return A_PRODUCTS[i][j];
  if (i != j) return MUL_K;
  return i == 0 ? MUL_B0_B0 : MUL_B1_B1;
}
// The table of a constant, built by the rule before first use.
const MultiplyTable& GetMultiplyTable(MultiplyConstant which);

inline int16_t ConstMultiply(const MultiplyTable& table, int16_t x) {
  auto bits = static_cast<uint16_t>(x);
  return static_cast<int16_t>(table.low_part[bits & 0xFF] + table.high_part[bits >> 8]);
}

// The product by 1/2, rounded to nearest with halves upwards; the addition wraps.
inline int16_t HalveRounded(int16_t x) {
  return static_cast<int16_t>(static_cast<int16_t>(x + 1) >> 1);
}
