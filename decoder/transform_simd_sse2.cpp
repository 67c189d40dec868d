// The SIMD transforms for baseline x86-64 (SSE2), and the choice between the variants.
#include "decoder/cpu_features.h"
#include "decoder/transform_simd.h"

#define KESTRIX_SIMD_NAMESPACE simd_sse2
#include "decoder/transform_simd.inc"

void InverseTransform8x8Sse2(int16_t* block) {
  simd_sse2::Transform8x8(block);
}
void InverseTransform4x4Sse2(int16_t* block) {
  simd_sse2::Transform4x4(block);
}
void InverseTransform4x4PairSse2(int16_t* first, int16_t* second) {
  simd_sse2::Transform4x4(first);
  simd_sse2::Transform4x4(second);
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

void InverseTransform4x4PairSimd(int16_t* first, int16_t* second) {
  static void (*const transform)(int16_t*, int16_t*) =
      UseAvx2Paths() ? InverseTransform4x4PairAvx2 : InverseTransform4x4PairSse2;
  transform(first, second);
}
