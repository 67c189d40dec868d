// SPDX-License-Identifier: MIT
// The SIMD transforms for baseline x86-64 (SSE2), and the choice between the variants.
#include "decoder/simd/cpu_features.h"
#include "decoder/simd/transform_simd.h"

#define KESTRIX_SIMD_NAMESPACE simd_sse2
#include "decoder/simd/transform_simd.inc"

void InverseTransform8x8Sse2(int16_t* block) {
  simd_sse2::Transform8x8(block);
}
void InverseTransform4x4Sse2(int16_t* block) {
  simd_sse2::Transform4x4(block);
}
void InverseTransform4x4BlocksSse2(int16_t* const* blocks, int count) {
  int b = 0;
  for (; b + 2 <= count; b += 2) simd_sse2::Transform4x4Two(blocks[b], blocks[b + 1]);
  if (b < count) simd_sse2::Transform4x4(blocks[b]);
}
void ConstMultiplyLanesSse2(int which, int16_t* values, int count) {
  simd_sse2::MultiplyLanes(which, values, count);
}

void InverseTransform8x8Simd(int16_t* block) {
  static void (*const transform)(int16_t*) =
      UseAvx2Paths() ? InverseTransform8x8Avx2 : InverseTransform8x8Sse2;
  transform(block);
}

void InverseTransform4x4Simd(int16_t* block) {
  static void (*const transform)(int16_t*) =
      UseAvx2Paths() ? InverseTransform4x4Avx2 : InverseTransform4x4Sse2;
  transform(block);
}

void InverseTransform4x4BlocksSimd(int16_t* const* blocks, int count) {
  static void (*const transform)(int16_t* const*, int) =
      UseAvx2Paths() ? InverseTransform4x4BlocksAvx2 : InverseTransform4x4BlocksSse2;
  transform(blocks, count);
}
