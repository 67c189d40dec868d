// SPDX-License-Identifier: MIT
// 4:4:4 colour output: one luma block with its own Cb and Cr samples.
#include "output/colour.h"
#include "output/grey_path.h"
#include "output/output_cursor.h"
#include "output/writers.h"

void StoreColour444Mcu(const OutputCursor& out, int16_t* blocks, int x, int y) {
  if (out.grey_output) {
    WriteGreyLumaBlocks(out, blocks, LAYOUT_444, false, x, y);
  } else {
    int16_t* luma = blocks;
    const int16_t* cb = blocks + 64;
    const int16_t* cr = blocks + 128;
    for (int i = 0; i < 64; ++i) {
      luma[i] = ConvertPixel(luma[i], cb[i], cr[i], Dither8x8.plane[0][i], Dither8x8.plane[1][i],
                             Dither8x8.plane[2][i]);
    }
    StoreBlock8x8(out, luma, x, y);
  }
}

void StoreColour444McuHalf(const OutputCursor& out, int16_t* blocks, int x, int y) {
  if (out.grey_output) {
    WriteGreyLumaBlocks(out, blocks, LAYOUT_444, true, x, y);
  } else {
    int16_t* luma = blocks;
    const int16_t* cb = blocks + 64;
    const int16_t* cr = blocks + 128;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        int e = 8 * i + j, d = 4 * i + j;
        luma[e] = ConvertPixel(luma[e], cb[e], cr[e], Dither4x4.plane[0][d], Dither4x4.plane[1][d],
                               Dither4x4.plane[2][d]);
      }
    }
    StoreBlock4x4(out, luma, x, y);
  }
}
