// SPDX-License-Identifier: MIT
// The multiply tables, ConstMultiply, HalveRounded and both inverse transforms, against the
// worked results.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "decoder/multiply_tables.h"
#include "decoder/transform_reference.h"

namespace {

using Block = std::array<int16_t, 64>;

// Each pair gives an index and a value, where the index is 8 * row + column of the coefficient;
// positions not listed stay zero, and if an index came twice the later value would win. The
// transform works in place, so the returned block holds samples.
Block Transform8x8(std::initializer_list<std::pair<int, int16_t>> coefficients) {
  Block block{};
  for (auto [index, value] : coefficients) block[index] = value;
  InverseTransform8x8(block.data());
  return block;
}

// The corner that this transform reads lies in a full 64-entry block with rows eight apart, so its
// indices are 0 to 3, 8 to 11, 16 to 19 and 24 to 27. Index 19, for example, is row 2, column 3.
Block Transform4x4(std::initializer_list<std::pair<int, int16_t>> coefficients) {
  Block block{};
  for (auto [index, value] : coefficients) block[index] = value;
  InverseTransform4x4(block.data());
  return block;
}

std::array<int16_t, 8> Row8(const Block& block, int y) {
  std::array<int16_t, 8> row;
  for (int x = 0; x < 8; ++x) row[x] = block[8 * y + x];
  return row;
}

// The row step is 8 although only four samples are taken, because the 4x4 result stays in the
// corner of the 8x8 block.
std::array<int16_t, 4> Row4(const Block& block, int y) {
  return {block[8 * y], block[8 * y + 1], block[8 * y + 2], block[8 * y + 3]};
}

// Expected entries of one multiply table. The low part is indexed by an operand's low byte,
// unsigned; the high part by its high byte, which stands for a signed value, so entries 127 and
// 128 belong to 127 * 256 and -128 * 256.
struct TableFacts {
  MultiplyConstant constant;
  double value;
  std::array<int16_t, 4> low_1_to_4;
  std::array<int16_t, 2> high_1_2;
  std::array<int16_t, 2> high_127_128;
};

// For MUL_K, low entries 1 to 4 are 0.71, 1.41, 2.12 and 2.83 rounded to 1, 1, 2 and 3, and high
// entry 1 is 0.7071068 * 256 = 181.02, rounded to 181. Constants above one run out of the 16-bit
// range at the ends: 1.3065630 * 32512 is about 42479, held at 32767.
const TableFacts TABLE_FACTS[] = {
    {MUL_K, 0.7071068, {1, 1, 2, 3}, {181, 362}, {22989, -23170}},
    {MUL_B0, 0.5411961, {1, 1, 2, 2}, {139, 277}, {17595, -17734}},
    {MUL_B1, 1.3065630, {1, 3, 4, 5}, {334, 669}, {32767, -32768}},
    {MUL_B0_B0, 0.2928932, {0, 1, 1, 1}, {75, 150}, {9523, -9598}},
    {MUL_B1_B1, 1.7071068, {2, 3, 5, 7}, {437, 874}, {32767, -32768}},
    {MUL_A0, 0.5097956, {1, 1, 2, 2}, {131, 261}, {16574, -16705}},
    {MUL_A1, 0.6013449, {1, 1, 2, 2}, {154, 308}, {19551, -19705}},
    {MUL_A2, 0.8999762, {1, 2, 3, 4}, {230, 461}, {29260, -29490}},
    {MUL_A3, 2.5629154, {3, 5, 8, 10}, {656, 1312}, {32767, -32768}},
    {MUL_A0_A0, 0.2598915, {0, 1, 1, 1}, {67, 133}, {8450, -8516}},
    {MUL_A0_A1, 0.3065630, {0, 1, 1, 1}, {78, 157}, {9967, -10045}},
    {MUL_A0_A2, 0.4588039, {0, 1, 1, 2}, {117, 235}, {14917, -15034}},
    {MUL_A0_A3, 1.3065630, {1, 3, 4, 5}, {334, 669}, {32767, -32768}},
    {MUL_A1_A1, 0.3616157, {0, 1, 1, 1}, {93, 185}, {11757, -11849}},
    {MUL_A1_A2, 0.5411961, {1, 1, 2, 2}, {139, 277}, {17595, -17734}},
    {MUL_A1_A3, 1.5411961, {2, 3, 5, 6}, {395, 789}, {32767, -32768}},
    {MUL_A2_A2, 0.8099572, {1, 2, 2, 3}, {207, 415}, {26333, -26541}},
    {MUL_A2_A3, 2.3065630, {2, 5, 7, 9}, {590, 1181}, {32767, -32768}},
    {MUL_A3_A3, 6.5685356, {7, 13, 20, 26}, {1682, 3363}, {32767, -32768}},
};

TEST(MultiplyTables, MatchTheListedFacts) {
  for (const TableFacts& facts : TABLE_FACTS) {
    SCOPED_TRACE(facts.constant);
    const MultiplyTable& table = GetMultiplyTable(facts.constant);
    // The listed values have seven decimals, so the tolerance is half a unit of the last one.
    EXPECT_NEAR(MultiplyConstantValue(facts.constant), facts.value, 5e-8);
    // The list starts at operand 1, hence the shift by one.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(table.low_part[i + 1], facts.low_1_to_4[i]);
    EXPECT_EQ(table.high_part[1], facts.high_1_2[0]);
    EXPECT_EQ(table.high_part[2], facts.high_1_2[1]);
    EXPECT_EQ(table.high_part[127], facts.high_127_128[0]);
    EXPECT_EQ(table.high_part[128], facts.high_127_128[1]);
  }
}

TEST(MultiplyTables, EachJoinProductIsTheProductOfItsRowAndColumnFactors) {
  for (int size : {4, 8}) {
    for (int i = 0; i < size / 2; ++i) {
      for (int j = 0; j < size / 2; ++j) {
        // The listed facts show the relation: MUL_A0 times MUL_A3 is 0.5097956 * 2.5629154 =
        // 1.306563, the value of MUL_A0_A3. The tight tolerance needs the constants at double
        // precision, not as rounded decimals.
        EXPECT_NEAR(MultiplyConstantValue(ProductFactor(size, i, j)),
                    MultiplyConstantValue(LevelFactor(size, i)) *
                        MultiplyConstantValue(LevelFactor(size, j)),
                    1e-12)
            << "level " << size << ", row " << i << ", column " << j;
      }
    }
  }
}

TEST(MultiplyTables, TheConstantsAboveOneSaturate) {
  const MultiplyTable& b1 = GetMultiplyTable(MUL_B1);
  // One step of the high byte adds 1.306563 * 256 = 334.48, so 97 gives 32444 and still fits,
  // while 98 gives 32779 and is clamped. Indices 128 to 158 stand for -128 to -98 and clamp at the
  // other end; 159 is -97 and fits.
  for (int i = 98; i <= 127; ++i) EXPECT_EQ(b1.high_part[i], 32767) << i;
  for (int i = 128; i <= 158; ++i) EXPECT_EQ(b1.high_part[i], -32768) << i;
  EXPECT_LT(b1.high_part[97], 32767);
  EXPECT_GT(b1.high_part[159], -32768);
  const MultiplyTable& a3a3 = GetMultiplyTable(MUL_A3_A3);
  // Here a step is about 1681.5, so 19 gives 31949 and 20 already gives 33631. Index 236 stands
  // for -20 and 237 for -19.
  for (int i = 20; i <= 127; ++i) EXPECT_EQ(a3a3.high_part[i], 32767) << i;
  for (int i = 128; i <= 236; ++i) EXPECT_EQ(a3a3.high_part[i], -32768) << i;
  EXPECT_LT(a3a3.high_part[19], 32767);
  EXPECT_GT(a3a3.high_part[237], -32768);
}

TEST(MultiplyTables, NoProductLiesHalfWay) {
  // The rule rounds to nearest; a product half-way between two integers would make the
  // tables depend on how ties are broken.
  for (int c = 0; c < MULTIPLY_TABLE_COUNT; ++c) {
    double w = MultiplyConstantValue(static_cast<MultiplyConstant>(c));
    for (int i = 0; i < 256; ++i) {
      // The low byte counts as 0 to 255 and the high byte as -128 to 127, as in the tables, but
      // the products are taken before any clamping.
      double low = w * i, high = w * (i < 128 ? i : i - 256) * 256;
      EXPECT_GT(std::abs(low - std::floor(low) - 0.5), 1e-6);
      EXPECT_GT(std::abs(high - std::floor(high) - 0.5), 1e-6);
    }
  }
}

TEST(ConstMultiply, WorkedExamples) {
  const MultiplyTable& k = GetMultiplyTable(MUL_K);
  // The operand is split into bytes and the two rounded products are added: 1000 = 3 * 256 + 232
  // gives 543 + 164 = 707. A negative operand has a negative high byte and a positive low byte:
  // -1000 = -4 * 256 + 24 gives -724 + 17 = -707.
  EXPECT_EQ(ConstMultiply(k, 1000), 707);
  EXPECT_EQ(ConstMultiply(k, -1000), -707);
  // 268 = 256 + 12 gives 181 + 8 = 189, whereas the exact product is 189.505: two separate
  // roundings can miss the nearest integer.
  EXPECT_EQ(ConstMultiply(k, 268), 189);  // not the nearest integer, 190
}

TEST(HalveRounded, RoundsHalvesUpAndWraps) {
  // The results are those of (x + 1) >> 1 in 16 bits. For 32767 the addition wraps to -32768,
  // which halves to -16384.
  const std::pair<int16_t, int16_t> cases[] = {
      {3, 2}, {1, 1}, {0, 0}, {-1, 0}, {-2, -1}, {-3, -1}, {32767, -16384}, {-32768, -16384}};
  for (auto [x, expected] : cases) EXPECT_EQ(HalveRounded(x), expected) << x;
}

TEST(InverseTransform8x8, AllZeroGivesZero) {
  Block block = Transform8x8({});
  for (int16_t v : block) EXPECT_EQ(v, 0);
}

TEST(InverseTransform8x8, DcOnlyGivesFloorOfDPlusOneOverEight) {
  for (int16_t d : {64, -1, 7, 15, 8, -8, -9, 1000, -1000, 2047, -2048}) {
    Block block = Transform8x8({{0, d}});
    // Floor differs from integer division for negative values: d = -8 gives -7 / 8, which must
    // become -1, not 0.
    int expected = static_cast<int>(std::floor((d + 1) / 8.0));
    for (int16_t v : block) ASSERT_EQ(v, expected) << d;
  }
}

TEST(InverseTransform8x8, WorkedSingleCoefficients) {
  // Index 1 is the first horizontal frequency, so the eight rows are equal. The exact DCT would
  // end in about 17.3 and -17.3; the expected 17 and -18 pin down the transform's own rounding,
  // which is not symmetric about zero.
  Block horizontal = Transform8x8({{1, 100}});
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(Row8(horizontal, y), (std::array<int16_t, 8>{17, 14, 10, 3, -4, -10, -15, -18}));
  }
  Block diagonal = Transform8x8({{9, 100}});
  EXPECT_EQ(Row8(diagonal, 0), (std::array<int16_t, 8>{24, 20, 13, 4, -5, -14, -21, -25}));
}

TEST(InverseTransform8x8, WorkedMixedBlock) {
  // The DC of 160 alone would give floor(161 / 8) = 20 everywhere; the others, at (row, column)
  // (0, 1), (0, 5), (1, 0) and (2, 2), vary the samples around it.
  Block block = Transform8x8({{0, 160}, {1, -30}, {5, -7}, {8, 20}, {18, 12}});
  const std::array<int16_t, 8> rows[8] = {
      {20, 21, 19, 19, 23, 25, 27, 32}, {17, 20, 19, 19, 23, 25, 26, 29},
      {15, 18, 19, 21, 25, 25, 24, 27}, {12, 16, 18, 21, 25, 24, 22, 24},
      {10, 15, 17, 19, 23, 23, 21, 22}, {11, 14, 15, 17, 21, 21, 20, 23},
      {12, 15, 13, 14, 18, 19, 21, 24}, {13, 14, 12, 12, 16, 18, 20, 25},
  };
  for (int y = 0; y < 8; ++y) EXPECT_EQ(Row8(block, y), rows[y]) << "row " << y;
}

TEST(InverseTransform8x8, TransposingCoefficientsTransposesSamples) {
  Block coefficients{};
  uint32_t seed = 7;
  for (int i = 0; i < 64; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // The top 12 bits of the generator give 0 to 4095, shifted to -2048 to 2047. The fixed seed
    // repeats the same block on each run.
    coefficients[i] = static_cast<int16_t>(static_cast<int>(seed >> 20) - 2048);
  }
  Block transposed{};
  for (int v = 0; v < 8; ++v) {
    for (int u = 0; u < 8; ++u) transposed[8 * u + v] = coefficients[8 * v + u];
  }
  InverseTransform8x8(coefficients.data());
  InverseTransform8x8(transposed.data());
  for (int y = 0; y < 8; ++y) {
    // Equality is exact, so rounding too must not depend on which direction is which.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(coefficients[8 * y + x], transposed[8 * x + y]);
  }
}

TEST(InverseTransform8x8, StaysCloseToTheInverseDct) {
  uint32_t seed = 99;
  for (int trial = 0; trial < 200; ++trial) {
    Block block{};
    double f[64];
    for (int i = 0; i < 64; ++i) {
      seed = seed * 1664525u + 1013904223u;
      // Only the first ten indices are filled, row 0 and two entries of row 1, with values from
      // -512 to 511. The seed runs on between trials, so it is not restarted for each block.
      int value = i < 10 ? static_cast<int>(seed >> 22) - 512 : 0;
      block[i] = static_cast<int16_t>(value);
      f[i] = value;
    }
    InverseTransform8x8(block.data());
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // The inverse DCT by its definition, computed from the copy in f because the transform has
        // overwritten the block. The tolerance of 6 leaves room for the integer roundings that add
        // up on the way.
        double sum = 0;
        for (int v = 0; v < 8; ++v) {
          for (int u = 0; u < 8; ++u) {
            double cu = u == 0 ? M_SQRT1_2 : 1, cv = v == 0 ? M_SQRT1_2 : 1;
            sum += cu * cv * f[8 * v + u] * std::cos((2 * x + 1) * u * M_PI / 16) *
                   std::cos((2 * y + 1) * v * M_PI / 16);
          }
        }
        EXPECT_NEAR(block[8 * y + x], sum / 4, 6.0);
      }
    }
  }
}

TEST(InverseTransform8x8, ExtremeCoefficientsWrapWithoutTrapping) {
  Block block{};
  block.fill(32767);
  block[0] = -32768;
  InverseTransform8x8(block.data());  // any result, no trap (checked by the sanitizer build)
  Block again{};
  again.fill(32767);
  again[0] = -32768;
  InverseTransform8x8(again.data());
  // No particular samples are required, only that equal input gives equal output.
  EXPECT_EQ(block, again);
}

TEST(InverseTransform4x4, WorkedResults) {
  // Unlike the 8x8 transform, this one does not divide the DC by 8: 37 comes out as 37.
  Block flat = Transform4x4({{0, 37}});
  for (int y = 0; y < 4; ++y) EXPECT_EQ(Row4(flat, y), (std::array<int16_t, 4>{37, 37, 37, 37}));

  // The samples lie close to 64 * cos(pi / 8) = 59.1 and 64 * cos(3 * pi / 8) = 24.5.
  Block horizontal = Transform4x4({{1, 64}});
  for (int y = 0; y < 4; ++y)
    EXPECT_EQ(Row4(horizontal, y), (std::array<int16_t, 4>{59, 25, -25, -59}));

  Block diagonal = Transform4x4({{9, 64}});
  const std::array<int16_t, 4> diagonal_rows[4] = {
      {54, 23, -23, -54}, {23, 10, -10, -23}, {-23, -10, 10, 23}, {-54, -23, 23, 54}};
  for (int y = 0; y < 4; ++y) EXPECT_EQ(Row4(diagonal, y), diagonal_rows[y]);

  Block mixed = Transform4x4({{0, 40}, {1, -12}, {2, 3}, {8, 9}, {9, 5}, {19, -4}});
  const std::array<int16_t, 4> mixed_rows[4] = {
      {43, 45, 47, 57}, {37, 35, 49, 55}, {27, 27, 41, 49}, {17, 27, 33, 51}};
  for (int y = 0; y < 4; ++y) EXPECT_EQ(Row4(mixed, y), mixed_rows[y]);
}

TEST(InverseTransform4x4, IgnoresAndKeepsTheEntriesOutsideTheCorner) {
  Block block{};
  block[0] = 40;
  block[1] = -12;
  // Each entry gets a different value, so one that was moved or overwritten would show, and one
  // that was read would make the corner differ from that of the plain block.
  for (int i : {4, 7, 12, 32, 36, 63}) block[i] = static_cast<int16_t>(1000 + i);
  Block plain{};
  plain[0] = 40;
  plain[1] = -12;
  InverseTransform4x4(block.data());
  InverseTransform4x4(plain.data());
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      int i = 8 * y + x;
      if (y < 4 && x < 4) {
        EXPECT_EQ(block[i], plain[i]);
      } else {
        EXPECT_EQ(block[i],
                  (i == 4 || i == 7 || i == 12 || i == 32 || i == 36 || i == 63) ? 1000 + i : 0);
      }
    }
  }
}

TEST(InverseTransform4x4, TransposingTheCornerTransposesTheSamples) {
  Block block = Transform4x4({{1, 30}, {2, -7}, {8, 5}, {11, 13}, {26, -20}});
  // Index 8 * v + u becomes 8 * u + v: 2 turns into 16, 11 into 25 and 26 into 19.
  Block transposed = Transform4x4({{8, 30}, {16, -7}, {1, 5}, {25, 13}, {19, -20}});
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(block[8 * y + x], transposed[8 * x + y]);
  }
}

}  // namespace
