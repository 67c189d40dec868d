// SPDX-License-Identifier: MIT
// Colour conversion in fixed point (scale 64) with ordered dither into the colour cube.
#pragma once

#include <cstdint>

#include "output/block_store.h"
#include "output/output_image.h"

// Offsets of one dither table, one plane per channel: red, green, blue.
template <int CELLS>
struct DitherTable {
  int16_t plane[3][CELLS];
};

// Laid out as the writers walk them: Dither8x8 entry 8i + j; Dither16x8 the left half
// (columns 0..7) as 64 entries 8i + j, then the right half; Dither8x4 likewise with 4i + j;
// Dither4x4 entry 4i + j.
extern const DitherTable<64>& Dither8x8;
extern const DitherTable<128>& Dither16x8;
extern const DitherTable<32>& Dither8x4;
extern const DitherTable<16>& Dither4x4;

// The conversion constants: the JFIF coefficients scaled by 64 and rounded, except green from
// Cb, which is 21 rather than 22.
constexpr int RED_FROM_CR = 90, GREEN_FROM_CB = -21, GREEN_FROM_CR = -46, BLUE_FROM_CB = 113;

// The chroma terms of one chroma sample, formed once and shared by the pixels it serves.
struct ChromaTerms {
  int red, green, blue;
};

inline ChromaTerms ChromaTermsOf(int cb, int cr) {
  return ChromaTerms{RED_FROM_CR * cr, GREEN_FROM_CB * cb + GREEN_FROM_CR * cr, BLUE_FROM_CB * cb};
}

// The colour-cube index of a pixel: luma y and the chroma terms (samples centred on 0), plus the
// dither offsets of its cell. The sums are formed in 32 bits, so overshoot far beyond the
// nominal range still saturates the right way.
inline uint8_t ConvertWithTerms(int y, const ChromaTerms& terms, int dr, int dg, int db) {
  int base = (y + 128) * 64;
  uint8_t r = ClampByte((base + terms.red + dr) >> 6);
  uint8_t g = ClampByte((base + terms.green + dg) >> 6);
  uint8_t b = ClampByte((base + terms.blue + db) >> 6);
  return static_cast<uint8_t>(red_part[r] + green_part[g] + blue_part[b]);
}

inline uint8_t ConvertPixel(int y, int cb, int cr, int dr, int dg, int db) {
  return ConvertWithTerms(y, ChromaTermsOf(cb, cr), dr, dg, db);
}

// The rule behind every offset: ((M + 1/2) / N - 1/2) of one step 256 / L, times 64, for the
// cell value M of an N-cell matrix and a channel of L levels.
constexpr int DitherOffset(int cell, int cells, int levels) {
  return (2 * cell + 1 - cells) * 8192 / (cells * levels);
}
