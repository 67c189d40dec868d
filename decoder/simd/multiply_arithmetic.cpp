// SPDX-License-Identifier: MIT
#include "decoder/simd/multiply_arithmetic.h"

#include <cmath>
#include <initializer_list>

namespace {

// Recovers, for each multiply table, the whole and fractional factors that reproduce its entries
// by arithmetic. The first request derives every constant at once: Derive finds where the high
// part saturates, then FindFraction searches for factors that match the entries between. The
// results stay in a static that later requests read.
struct TablePair {
  int16_t low_part[256];
  int16_t high_part[256];
};

// The whole part of w, and the fraction in units of 2^-15 that reproduces every entry of
// `part` for v in [first, last], searched outwards from the nearest value. -1 if none does.
int FindFraction(const int16_t* part, int first, int last, int whole, double fraction) {
  int nearest = static_cast<int>(std::lround(fraction * 32768.0));
  for (int step = 0; step <= 64; ++step) {
    for (int f : {nearest + step, nearest - step}) {
      // A fraction near 1 rounds to 32768, which an int16_t lane cannot hold.
      if (f < 0 || f > 32767) continue;
      bool all = true;
      for (int v = first; v <= last && all; ++v) {
        all = static_cast<int16_t>(whole * v + MulRound(v, f)) == part[v & 0xFF];
      }
      if (all) return f;
    }
  }
  return -1;
}

// The limits must come first, because saturated entries follow no linear formula and the high
// search has to skip them. For w = 2, 512 * 64 exceeds 32767, so high_limit becomes 64 and the
// search ends at 63.
bool Derive(const TablePair& table, double w, MultiplyByArithmetic* p) {
  p->high_limit = 128;
  p->low_limit = -129;
  for (int hi = 127; hi >= 0 && table.high_part[hi] == 32767; --hi)
    p->high_limit = static_cast<int16_t>(hi);
  for (int hi = -128; hi < 0 && table.high_part[hi & 0xFF] == -32768; ++hi)
    p->low_limit = static_cast<int16_t>(hi);
  // Floor keeps the fraction non-negative for negative constants: w = -0.25 gives whole -1 and
  // fraction 0.75, searched from 24576.
  int low_whole = static_cast<int>(std::floor(w));
  int high_whole = static_cast<int>(std::floor(w * 256.0));
  int low_fraction = FindFraction(table.low_part, 0, 255, low_whole, w - low_whole);
  int high_fraction = FindFraction(table.high_part, p->low_limit + 1, p->high_limit - 1, high_whole,
                                   w * 256.0 - high_whole);
  if (low_fraction < 0 || high_fraction < 0) return false;
  p->low_whole = static_cast<int16_t>(low_whole);
  p->low_fraction = static_cast<int16_t>(low_fraction);
  p->high_whole = static_cast<int16_t>(high_whole);
  p->high_fraction = static_cast<int16_t>(high_fraction);
  return true;
}

struct Derived {
  MultiplyByArithmetic params[MULTIPLY_TABLE_COUNT + 1];
  bool found[MULTIPLY_TABLE_COUNT + 1];
};

const Derived& AllDerived() {
  static const Derived derived = [] {
    Derived d{};
    for (int i = 0; i < MULTIPLY_TABLE_COUNT; ++i) {
      const MultiplyTable& table = GetMultiplyTable(static_cast<MultiplyConstant>(i));
      TablePair pair;
      for (int v = 0; v < 256; ++v) {
        pair.low_part[v] = table.low_part[v];
        pair.high_part[v] = table.high_part[v];
      }
      d.found[i] =
          Derive(pair, MultiplyConstantValue(static_cast<MultiplyConstant>(i)), &d.params[i]);
    }
    // The constant 1: lo + 256 hi is the operand itself.
    d.params[MULTIPLY_TABLE_COUNT] = MultiplyByArithmetic{1, 0, 256, 0, 128, -129};
    d.found[MULTIPLY_TABLE_COUNT] = true;
    return d;
  }();
  return derived;
}

}  // namespace

// `which` must lie in 0 to MULTIPLY_TABLE_COUNT; the pointer refers to static storage, so callers
// may keep it.
const MultiplyByArithmetic* GetMultiplyByArithmetic(int which) {
  const Derived& d = AllDerived();
  return d.found[which] ? &d.params[which] : nullptr;
}
