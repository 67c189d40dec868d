// SPDX-License-Identifier: MIT
// The decoder's inverse transforms: those of transform_reference.h with eight 16-bit lanes at a
// time, the same additions, subtractions, halvings and constant products in the same order, each
// lane wrapping like the 16-bit arithmetic of the reference, and the constant products by the
// exact arithmetic of multiply_arithmetic.h in place of the table lookups.
#pragma once

#include <cstdint>

// The variant for the processor (see cpu_features.h); the same results as InverseTransform8x8
// and InverseTransform4x4 for every block.
void InverseTransform8x8Simd(int16_t* block);
void InverseTransform4x4Simd(int16_t* block);
// InverseTransform4x4Simd of one to four different blocks, two (or, with AVX2, four) at once.
void InverseTransform4x4BlocksSimd(int16_t* const* blocks, int count);

// The two variants, for the tests: baseline x86-64 (SSE2) and AVX2 (only where it runs).
void InverseTransform8x8Sse2(int16_t* block);
void InverseTransform4x4Sse2(int16_t* block);
void InverseTransform8x8Avx2(int16_t* block);
void InverseTransform4x4Avx2(int16_t* block);
void InverseTransform4x4BlocksSse2(int16_t* const* blocks, int count);
void InverseTransform4x4BlocksAvx2(int16_t* const* blocks, int count);
// ConstMultiply by table `which` (MULTIPLY_TABLE_COUNT: the constant 1) of `count` values in
// place, a multiple of 8, as the transforms do it.
void ConstMultiplyLanesSse2(int which, int16_t* values, int count);
void ConstMultiplyLanesAvx2(int which, int16_t* values, int count);
