// SPDX-License-Identifier: MIT
#include "decoder/multiply_tables.h"

#include <cmath>
#include <numbers>

namespace {

// The angle grows with n, so the factor does too: about 0.541 for n = 0 and 1.307 for n = 1.
double B(int n) {
  return 1.0 / (2.0 * std::cos((2 * n + 1) * std::numbers::pi / 8.0));
}
double A(int n) {
  return 1.0 / (2.0 * std::cos((2 * n + 1) * std::numbers::pi / 16.0));
}

// ConstMultiply adds one entry of each half. For w = 0.7071 and x = -2 (0xFFFE), low_part[254] =
// 180 and high_part[255] = -181 give -1.
MultiplyTable BuildTable(double w) {
  MultiplyTable table;
  for (int i = 0; i < 256; ++i) {
    table.low_part[i] = static_cast<int16_t>(std::lround(w * i));
    int s = i < 128 ? i : i - 256;
    long high = std::lround(w * s * 256.0);
    // Constants above 1 can leave 16 bits here: 6.57 * 127 * 256 is about 213,500. Unlimited, the
    // cast would wrap and could flip the sign.
    if (high > 32767) high = 32767;
    if (high < -32768) high = -32768;
    table.high_part[i] = static_cast<int16_t>(high);
  }
  return table;
}

struct TableSet {
  MultiplyTable tables[MULTIPLY_TABLE_COUNT];
};

const TableSet& Tables() {
  // Built once, on the first call; the language makes concurrent first callers wait, and
  // afterwards the tables are only read.
  static const TableSet set = [] {
    TableSet built;
    for (int i = 0; i < MULTIPLY_TABLE_COUNT; ++i) {
      built.tables[i] = BuildTable(MultiplyConstantValue(static_cast<MultiplyConstant>(i)));
    }
    return built;
  }();
  return set;
}

}  // namespace

double MultiplyConstantValue(MultiplyConstant which) {
  switch (which) {
    // Also serves as b(0) * b(1): 0.5412 * 1.3066 = 0.7071.
    case MUL_K:
      return 1.0 / std::numbers::sqrt2;
    case MUL_B0:
      return B(0);
    case MUL_B1:
      return B(1);
    case MUL_B0_B0:
      return B(0) * B(0);
    case MUL_B1_B1:
      return B(1) * B(1);
    case MUL_A0:
      return A(0);
    case MUL_A1:
      return A(1);
    case MUL_A2:
      return A(2);
    case MUL_A3:
      return A(3);
    case MUL_A0_A0:
      return A(0) * A(0);
    case MUL_A0_A1:
      return A(0) * A(1);
    case MUL_A0_A2:
      return A(0) * A(2);
    case MUL_A0_A3:
      return A(0) * A(3);
    case MUL_A1_A1:
      return A(1) * A(1);
    case MUL_A1_A2:
      return A(1) * A(2);
    case MUL_A1_A3:
      return A(1) * A(3);
    case MUL_A2_A2:
      return A(2) * A(2);
    case MUL_A2_A3:
      return A(2) * A(3);
    case MUL_A3_A3:
      return A(3) * A(3);
    case MULTIPLY_TABLE_COUNT:
      break;
  }
  return 0.0;
}

// `which` must be below MULTIPLY_TABLE_COUNT; the reference stays valid until static destruction.
const MultiplyTable& GetMultiplyTable(MultiplyConstant which) {
  return Tables().tables[which];
}
