// SPDX-License-Identifier: MIT
// The SIMD transforms against the reference: the arithmetic form of ConstMultiply for every
// constant and every 16-bit operand, and both transforms on blocks of every kind, in each
// variant that this processor can run.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "decoder/simd/multiply_arithmetic.h"
#include "decoder/simd/transform_simd.h"
#include "decoder/transform_reference.h"

namespace {

struct Variant {
  const char* name;
  void (*transform8x8)(int16_t*);
  void (*transform4x4)(int16_t*);
  void (*transform4x4_blocks)(int16_t* const*, int);
  void (*multiply_lanes)(int, int16_t*, int);
  bool runs;
};

std::vector<Variant> Variants() {
  return {
      {"sse2", InverseTransform8x8Sse2, InverseTransform4x4Sse2, InverseTransform4x4BlocksSse2,
       ConstMultiplyLanesSse2, true},
      {"avx2", InverseTransform8x8Avx2, InverseTransform4x4Avx2, InverseTransform4x4BlocksAvx2,
       ConstMultiplyLanesAvx2, __builtin_cpu_supports("avx2") != 0},
  };
}

int16_t Reference(int which, int16_t x) {
  if (which == MULTIPLY_TABLE_COUNT) return x;
  return ConstMultiply(GetMultiplyTable(static_cast<MultiplyConstant>(which)), x);
}

TEST(ConstMultiplyByArithmetic, EqualsTheTableForEveryOperand) {
  for (int which = 0; which <= MULTIPLY_TABLE_COUNT; ++which) {
    const MultiplyByArithmetic* p = GetMultiplyByArithmetic(which);
    ASSERT_NE(p, nullptr) << "constant " << which;
    int wrong = 0;
    for (int x = -32768; x <= 32767; ++x) {
      wrong += ConstMultiplyByArithmetic(*p, static_cast<int16_t>(x)) !=
               Reference(which, static_cast<int16_t>(x));
    }
    EXPECT_EQ(wrong, 0) << "constant " << which;
  }
}

TEST(ConstMultiplyByArithmetic, LanesEqualTheTableForEveryOperand) {
  std::vector<int16_t> all(65536);
  for (int x = 0; x < 65536; ++x) all[x] = static_cast<int16_t>(x - 32768);
  for (const Variant& v : Variants()) {
    if (!v.runs) continue;
    for (int which = 0; which <= MULTIPLY_TABLE_COUNT; ++which) {
      std::vector<int16_t> values = all;
      v.multiply_lanes(which, values.data(), 65536);
      int wrong = 0;
      for (int x = 0; x < 65536; ++x) wrong += values[x] != Reference(which, all[x]);
      EXPECT_EQ(wrong, 0) << v.name << ", constant " << which;
    }
  }
}

// Blocks of four kinds: any 16-bit values, sparse large values, small values as in photos, and
// sparse values at the extremes of the range.
std::vector<std::vector<int16_t>> Blocks() {
  std::mt19937 random(5);
  std::vector<std::vector<int16_t>> blocks;
  for (int n = 0; n < 40000; ++n) {
    std::vector<int16_t> block(64);
    for (int16_t& value : block) {
      int v = 0;
      switch (n % 4) {
        case 0:
          v = static_cast<int>(random() % 65536) - 32768;
          break;
        case 1:
          v = random() % 4 == 0 ? static_cast<int>(random() % 2001) - 1000 : 0;
          break;
        case 2:
          v = static_cast<int>(random() % 201) - 100;
          break;
        default:
          v = random() % 8 == 0 ? (random() % 2 ? 32767 : -32768) : 0;
      }
      value = static_cast<int16_t>(v);
    }
    blocks.push_back(block);
  }
  return blocks;
}

TEST(TransformSimd, EqualsTheReferenceOnEveryKindOfBlock) {
  std::vector<std::vector<int16_t>> blocks = Blocks();
  for (const Variant& v : Variants()) {
    if (!v.runs) continue;
    int wrong8 = 0, wrong4 = 0, wrong_groups = 0;
    for (size_t n = 0; n < blocks.size(); ++n) {
      const std::vector<int16_t>& block = blocks[n];
      std::vector<int16_t> expected = block, actual = block;
      InverseTransform8x8(expected.data());
      v.transform8x8(actual.data());
      wrong8 += expected != actual;
      expected = actual = block;
      InverseTransform4x4(expected.data());
      v.transform4x4(actual.data());
      wrong4 += expected != actual;  // the 48 entries outside the corner are left as they were
      // Several at once: this block and the next ones, each of another kind.
      int count = 1 + static_cast<int>(n % 4);
      std::vector<int16_t> expected_some[4], actual_some[4];
      int16_t* some[4];
      for (int b = 0; b < count; ++b) {
        expected_some[b] = actual_some[b] = blocks[(n + static_cast<size_t>(b)) % blocks.size()];
        InverseTransform4x4(expected_some[b].data());
        some[b] = actual_some[b].data();
      }
      v.transform4x4_blocks(some, count);
      for (int b = 0; b < count; ++b) wrong_groups += expected_some[b] != actual_some[b];
    }
    EXPECT_EQ(wrong8, 0) << v.name;
    EXPECT_EQ(wrong4, 0) << v.name;
    EXPECT_EQ(wrong_groups, 0) << v.name;
  }
}

}  // namespace
