// SPDX-License-Identifier: MIT
// 4:2:2 colour output: two luma blocks side by side sharing one Cb and one Cr block; each
// chroma sample serves two horizontally adjacent pixels.
#include "output/colour.h"
#include "output/grey_path.h"
#include "output/output_cursor.h"
#include "output/writers.h"

namespace {

// Converts the pair of pixels at element e of a luma block with dither entry d of its half.
template <int CELLS>
void ConvertPair(int16_t* luma, int e, const ChromaTerms& terms, const DitherTable<CELLS>& dither,
                 int d) {
  for (int p = 0; p < 2; ++p) {
    luma[e + p] = ConvertWithTerms(luma[e + p], terms, dither.plane[0][d + p],
                                   dither.plane[1][d + p], dither.plane[2][d + p]);
  }
}

}  // namespace

void StoreColour422Mcu(const OutputCursor& out, int16_t* blocks, int x, int y) {
  if (out.grey_output) {
    WriteGreyLumaBlocks(out, blocks, LAYOUT_422, false, x, y);
  } else {
    const int16_t* cb = blocks + 128;
    const int16_t* cr = blocks + 192;
    for (int i = 0; i < 8; ++i) {
      for (int k = 0; k < 8; ++k) {
        int b = k / 4, j = 2 * (k % 4);
        ChromaTerms terms = ChromaTermsOf(cb[8 * i + k], cr[8 * i + k]);
        ConvertPair(blocks + 64 * b, 8 * i + j, terms, Dither16x8, 64 * b + 8 * i + j);
      }
    }
    StoreBlock8x8(out, blocks, x, y);
    StoreBlock8x8(out, blocks + 64, x + 8, y);
  }
}

void StoreColour422McuHalf(const OutputCursor& out, int16_t* blocks, int x, int y) {
  if (out.grey_output) {
    WriteGreyLumaBlocks(out, blocks, LAYOUT_422, true, x, y);
  } else {
    const int16_t* cb = blocks + 128;
    const int16_t* cr = blocks + 192;
    for (int i = 0; i < 4; ++i) {
      for (int k = 0; k < 4; ++k) {
        int b = k / 2, j = 2 * (k % 2);
        ChromaTerms terms = ChromaTermsOf(cb[8 * i + k], cr[8 * i + k]);
        ConvertPair(blocks + 64 * b, 8 * i + j, terms, Dither8x4, 16 * b + 4 * i + j);
      }
    }
    StoreBlock4x4(out, blocks, x, y);
    StoreBlock4x4(out, blocks + 64, x + 4, y);
  }
}
