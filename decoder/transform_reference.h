// SPDX-License-Identifier: MIT
// The inverse transforms as they are defined: Lee's decomposition of the 2-D inverse DCT, with
// rows and columns handled together, all arithmetic in 16 bits and every constant product two
// table lookups, step by step as the definition gives it.
//
// This is the reference, not the decoder's code: the decoder runs the SIMD transforms of
// transform_simd.h, which the tests hold to these, block for block, in every variant. Only the
// tests and the benchmark link it (the kestrix_transform_reference library).
#pragma once

#include <cstdint>

// An N x N square of values (N = 8, 4, 2 or 1) in the top-left corner of an 8 x 8 array.
struct LeeSquare {
  int16_t x[8][8];
};

// Transforms the top-left n x n corner of the square in place.
void LeeTransform(int n, LeeSquare& square);

// 64 dequantised coefficients (8 * v + u) become 64 samples (8 * y + x), in place.
void InverseTransform8x8(int16_t* block);
// The 16 prescaled coefficients of the top-left corner (row stride 8) become the 16 samples of
// the half-size block, in place; the other 48 entries are not touched.
void InverseTransform4x4(int16_t* block);
