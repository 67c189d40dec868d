// SPDX-License-Identifier: MIT
#include "decoder/transform_reference.h"

#include "decoder/multiply_tables.h"

namespace {

inline int16_t Add(int a, int b) {
  return static_cast<int16_t>(a + b);
}
inline int16_t Sub(int a, int b) {
  return static_cast<int16_t>(a - b);
}

// Adds to every odd row and column from the last down to 3 the one two before it, so that the
// odd halves of the split see the sums that the Lee decomposition needs.
void PreAdd(int n, LeeSquare& s) {
  for (int r = 0; r < n; ++r) {
    for (int q = n - 1; q >= 3; q -= 2) s.x[r][q] = Add(s.x[r][q], s.x[r][q - 2]);
  }
  for (int t = 0; t < n; ++t) {
    for (int p = n - 1; p >= 3; p -= 2) s.x[p][t] = Add(s.x[p][t], s.x[p - 2][t]);
  }
}

// Joins the four transformed parity squares with the 2-D butterflies of level n.
void Join(int n, const LeeSquare& ee, const LeeSquare& eo, const LeeSquare& oe, const LeeSquare& oo,
          LeeSquare& result) {
  int half = n / 2;
  for (int i = 0; i < half; ++i) {
    for (int j = 0; j < half; ++j) {
      int16_t pc = ConstMultiply(GetMultiplyTable(LevelFactor(n, j)), eo.x[i][j]);
      int16_t pr = ConstMultiply(GetMultiplyTable(LevelFactor(n, i)), oe.x[i][j]);
      // At level 2 the product k k is 1/2, which has no table.
      int16_t po = n == 2 ? HalveRounded(oo.x[i][j])
                          : ConstMultiply(GetMultiplyTable(ProductFactor(n, i, j)), oo.x[i][j]);
      int16_t s1 = Add(ee.x[i][j], pc);
      int16_t s2 = Sub(ee.x[i][j], pc);
      int16_t t1 = Add(pr, po);
      int16_t t2 = Sub(pr, po);
      result.x[i][j] = Add(s1, t1);
      result.x[n - 1 - i][j] = Sub(s1, t1);
      result.x[i][n - 1 - j] = Add(s2, t2);
      result.x[n - 1 - i][n - 1 - j] = Sub(s2, t2);
    }
  }
}

}  // namespace

void LeeTransform(int n, LeeSquare& square) {
  if (n == 1) return;
  if (n >= 4) PreAdd(n, square);
  int half = n / 2;
  LeeSquare ee, eo, oe, oo;
  for (int i = 0; i < half; ++i) {
    for (int j = 0; j < half; ++j) {
      ee.x[i][j] = square.x[2 * i][2 * j];
      eo.x[i][j] = square.x[2 * i][2 * j + 1];
      oe.x[i][j] = square.x[2 * i + 1][2 * j];
      oo.x[i][j] = square.x[2 * i + 1][2 * j + 1];
    }
  }
  LeeTransform(half, ee);
  LeeTransform(half, eo);
  LeeTransform(half, oe);
  LeeTransform(half, oo);
  Join(n, ee, eo, oe, oo, square);
}

void InverseTransform8x8(int16_t* block) {
  LeeSquare square;
  for (int v = 0; v < 8; ++v) {
    for (int u = 0; u < 8; ++u) square.x[v][u] = block[8 * v + u];
  }
  // The weights 1/2 and 1/sqrt(2) of the zero-frequency row and column.
  const MultiplyTable& k = GetMultiplyTable(MUL_K);
  square.x[0][0] = HalveRounded(square.x[0][0]);
  for (int u = 1; u < 8; ++u) square.x[0][u] = ConstMultiply(k, square.x[0][u]);
  for (int v = 1; v < 8; ++v) square.x[v][0] = ConstMultiply(k, square.x[v][0]);
  LeeTransform(8, square);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) block[8 * y + x] = static_cast<int16_t>(square.x[y][x] >> 2);
  }
}

void InverseTransform4x4(int16_t* block) {
  LeeSquare square;
  for (int v = 0; v < 4; ++v) {
    for (int u = 0; u < 4; ++u) square.x[v][u] = block[8 * v + u];
  }
  LeeTransform(4, square);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) block[8 * y + x] = square.x[y][x];
  }
}
