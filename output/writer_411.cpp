// SPDX-License-Identifier: MIT
// 2x2 colour output: four luma blocks sharing one Cb and one Cr block; each chroma sample serves
// a 2x2 patch of pixels. The MCU is converted and stored in two halves, top then bottom.
#include "output/colour.h"
#include "output/grey_path.h"
#include "output/output_cursor.h"
#include "output/writers.h"

namespace {

// Converts the 2x2 patch whose top-left element is e, with the dither entry of each pixel at
// d + 8 r + q for its row r and column q within the patch.
void ConvertPatch(int16_t* luma, int e, int d, const ChromaTerms& terms) {
  for (int r = 0; r < 2; ++r) {
    for (int q = 0; q < 2; ++q) {
      int element = e + 8 * r + q, cell = d + 8 * r + q;
      luma[element] = ConvertWithTerms(luma[element], terms, Dither8x8.plane[0][cell],
                                       Dither8x8.plane[1][cell], Dither8x8.plane[2][cell]);
    }
  }
}

// Converts two side-by-side 8x8 luma blocks in place, with chroma rows s to s + 3 of the MCU's
// Cb and Cr blocks (s = 0 for the top pair, 4 for the bottom pair).
void ConvertLumaPair411(int16_t* left, int16_t* right, const int16_t* blocks, int s) {
  const int16_t* cb = blocks + 256;
  const int16_t* cr = blocks + 320;
  for (int t = 0; t < 4; ++t) {
    for (int k = 0; k < 8; ++k) {
      ChromaTerms terms = ChromaTermsOf(cb[8 * (s + t) + k], cr[8 * (s + t) + k]);
      int element = 8 * (2 * t) + 2 * (k % 4);
      ConvertPatch(k < 4 ? left : right, element, element, terms);
    }
  }
}

// The same for two 4x4 luma corners, with chroma rows s and s + 1 (s = 0 or 2).
void ConvertLumaPair411Half(int16_t* left, int16_t* right, const int16_t* blocks, int s) {
  const int16_t* cb = blocks + 256;
  const int16_t* cr = blocks + 320;
  for (int t = 0; t < 2; ++t) {
    for (int k = 0; k < 4; ++k) {
      ChromaTerms terms = ChromaTermsOf(cb[8 * (s + t) + k], cr[8 * (s + t) + k]);
      int b = k / 2;
      int element = 8 * (2 * t) + 2 * (k % 2);
      ConvertPatch(b == 0 ? left : right, element, element + 4 * b, terms);
    }
  }
}

}  // namespace

void StoreColour411Mcu(const OutputCursor& out, int16_t* blocks, int x, int y) {
  if (out.grey_output) {
    WriteGreyLumaBlocks(out, blocks, LAYOUT_411, false, x, y);
  } else {
    ConvertLumaPair411(blocks, blocks + 64, blocks, 0);
    StoreBlock8x8(out, blocks, x, y + 8);
    StoreBlock8x8(out, blocks + 64, x + 8, y + 8);
    ConvertLumaPair411(blocks + 128, blocks + 192, blocks, 4);
    StoreBlock8x8(out, blocks + 128, x, y);
    StoreBlock8x8(out, blocks + 192, x + 8, y);
  }
}

void StoreColour411McuHalf(const OutputCursor& out, int16_t* blocks, int x, int y) {
  if (out.grey_output) {
    WriteGreyLumaBlocks(out, blocks, LAYOUT_411, true, x, y);
  } else {
    ConvertLumaPair411Half(blocks, blocks + 64, blocks, 0);
    StoreBlock4x4(out, blocks, x, y + 4);
    StoreBlock4x4(out, blocks + 64, x + 4, y + 4);
    ConvertLumaPair411Half(blocks + 128, blocks + 192, blocks, 2);
    StoreBlock4x4(out, blocks + 128, x, y);
    StoreBlock4x4(out, blocks + 192, x + 4, y);
  }
}
