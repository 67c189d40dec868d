// SPDX-License-Identifier: MIT
// The SIMD transforms compiled for AVX2 (with SSSE3's rounded multiply and shuffles, SSE4.1's
// blend and three-operand encodings); chosen at run time where the processor has it.
#include "decoder/simd/transform_simd.h"

#define KESTRIX_SIMD_NAMESPACE simd_avx2
#include "decoder/simd/transform_simd.inc"

void InverseTransform8x8Avx2(int16_t* block) {
  simd_avx2::Transform8x8Wide(block);
}
void InverseTransform4x4Avx2(int16_t* block) {
  simd_avx2::Transform4x4(block);
}
void InverseTransform4x4BlocksAvx2(int16_t* const* blocks, int count) {
  if (count == 1) {
    simd_avx2::Transform4x4(blocks[0]);
  } else if (count == 2) {
    simd_avx2::Transform4x4Two(blocks[0], blocks[1]);
  } else {
    // Three blocks take the place of a fourth from scratch, whose result is not used (on the
    // stack: worker threads transform at once).
    alignas(32) int16_t unused[64] = {};
    int16_t* four[4] = {blocks[0], blocks[1], blocks[2], count == 4 ? blocks[3] : unused};
    simd_avx2::Transform4x4Four(four);
  }
}
void ConstMultiplyLanesAvx2(int which, int16_t* values, int count) {
  simd_avx2::MultiplyLanes(which, values, count);
}
