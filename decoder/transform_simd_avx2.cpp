// The SIMD transforms compiled for AVX2 (with SSSE3's rounded multiply and shuffles, SSE4.1's
// blend and three-operand encodings); chosen at run time where the processor has it.
#include "decoder/transform_simd.h"

#define KESTRIX_SIMD_NAMESPACE simd_avx2
#include "decoder/transform_simd.inc"

void InverseTransform8x8Avx2(int16_t* block) {
  simd_avx2::Transform8x8Wide(block);
}
void InverseTransform4x4Avx2(int16_t* block) {
  simd_avx2::Transform4x4(block);
}
void InverseTransform4x4PairAvx2(int16_t* first, int16_t* second) {
  simd_avx2::Transform4x4Pair(first, second);
}
void ConstMultiplyLanesAvx2(int which, int16_t* values, int count) {
  simd_avx2::MultiplyLanes(which, values, count);
}
