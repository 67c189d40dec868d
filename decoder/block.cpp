// SPDX-License-Identifier: MIT
#include "decoder/block.h"

#include <emmintrin.h>

#include <cstring>

#include "decoder/decoder_state.h"
#include "decoder/simd/transform_simd.h"
#include "decoder/zigzag.h"

namespace {

// The low 16 bits of the product of a coefficient and its factor.
inline int16_t Dequantise(int16_t coefficient, uint16_t factor) {
  return static_cast<int16_t>(static_cast<int32_t>(coefficient) * factor);
}

void DecodeDc(Decode& decoder, int16_t* block, int f) {
  uint8_t size = DecodeHuffmanSymbol(decoder);
  uint16_t bits = ReceiveBits(decoder, size);
  decoder.scan.dc_predictor[f] = PredictDc(decoder.scan.dc_predictor[f], DcDifference(bits, size));
  block[0] = decoder.scan.dc_predictor[f];
}

// Decodes the AC coefficients into natural order; true when at least one was stored.
bool DecodeAc(Decode& decoder, int16_t* block) {
  bool any_ac = false;
  unsigned k = 1;  // the next zigzag position
  while (k < 64) {
    uint8_t rs = DecodeHuffmanSymbol(decoder);
    auto size = static_cast<uint8_t>(AcSize(rs));
    k += AcStep(rs);  // now the position after the symbol's coefficient
    if (size == 0) continue;
    int16_t value = ExtendSign(ReceiveBits(decoder, size), size);
    // A run past the last position names no coefficient: the value is dropped.
    if (k > 64) break;
    block[ZIGZAG_ORDER[k - 1]] = value;
    any_ac = true;
  }
  return any_ac;
}

void FillFlat(int16_t* block, int16_t value, bool half_size) {
  if (!half_size) {
    for (int i = 0; i < 64; ++i) block[i] = value;
    return;
  }
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) block[8 * y + x] = value;
  }
}

// The sixteen coefficients of the corner dequantised and divided by 8, for the half-size
// transform. A zero coefficient stays zero, so every position can be multiplied without a test.
void PrescaleCorner(int16_t* block, const QuantTable& q) {
  // A row of four at a time: the low 16 bits of the products, shifted arithmetically.
  for (int v = 0; v < 4; ++v) {
    auto* row = reinterpret_cast<__m128i*>(block + 8 * v);
    __m128i factors = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q.factors + 8 * v));
    __m128i products = _mm_mullo_epi16(_mm_loadl_epi64(row), factors);
    _mm_storel_epi64(row, _mm_srai_epi16(products, 3));
  }
}

}  // namespace

void ReconstructBlock(int16_t* block, const QuantTable& q, bool any_ac, bool half_size) {
  if (!any_ac) {
    FillFlat(block, static_cast<int16_t>(Dequantise(block[0], q.factors[0]) >> 3), half_size);
    return;
  }
  if (half_size) {
    PrescaleCorner(block, q);
    InverseTransform4x4Simd(block);
    return;
  }
  for (int i = 0; i < 64; ++i) block[i] = Dequantise(block[i], q.factors[i]);
  InverseTransform8x8Simd(block);
}

void ReconstructHalfSizeBlocks(int16_t* const* blocks, const QuantTable* const* quant, int count) {
  for (int b = 0; b < count; ++b) PrescaleCorner(blocks[b], *quant[b]);
  InverseTransform4x4BlocksSimd(blocks, count);
}

void DecodeBlock(Decode& decoder, int f, int s) {
  int16_t* block = decoder.scan.current_block;
  const ScanComponent& scan = decoder.frame.scan_components[s];
  const ComponentInfo& component = decoder.frame.components[f];

  SelectHuffmanTable(decoder, scan.dc_selector);
  DecodeDc(decoder, block, f);
  SelectHuffmanTable(decoder, scan.ac_selector + 4);
  std::memset(block + 1, 0, 63 * sizeof(int16_t));
  bool any_ac = DecodeAc(decoder, block);

  if (component.decode_enabled) {
    ReconstructBlock(block, decoder.frame.quant_tables[component.quant_selector], any_ac,
                     decoder.image.half_size != 0);
  }
  decoder.scan.current_block += 64;
}
