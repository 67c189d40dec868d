// SPDX-License-Identifier: MIT
// The output image: one packed 8-bit device-independent bitmap (header, 256-entry colour table,
// pixel rows bottom line first) in one global memory block, with its palettes and the
// colour-cube index tables.
#pragma once

#include <array>
#include <cstdint>

#include "output/colour_cube.h"
#include "output/output_cursor.h"
#include "platform/core/bitmap.h"
#include "platform/core/types.h"

// Offset of the pixel rows in an OutputImage block.
constexpr int DIB_PIXELS_OFFSET = 40 + 256 * 4;

// CubeIndexTables: the sum of the three entries for a pixel's clamped red, green and blue is
// its ColourCube index (colour_cube.h). The same for every picture, so made once, when the
// program is built.
constexpr std::array<uint16_t, 256> CubeIndexTable(CubeChannel channel) {
  std::array<uint16_t, 256> table{};
  for (int v = 0; v < 256; ++v) table[v] = CubeIndexPart(channel, v);
  return table;
}
inline constexpr std::array<uint16_t, 256> red_part = CubeIndexTable(CUBE_RED);
inline constexpr std::array<uint16_t, 256> green_part = CubeIndexTable(CUBE_GREEN);
inline constexpr std::array<uint16_t, 256> blue_part = CubeIndexTable(CUBE_BLUE);

// What the output image is made from: the frame's size in samples, its layout and its 8x8
// blocks across and down, and whether the output is grey.
struct ImageFrame {
  uint16_t image_width, image_height;
  uint8_t layout;
  uint16_t blocks_across, blocks_down;
  uint8_t grey_output;
};

// Settles full or half size (`*half_size`: a SizeMode, replaced by 0 or 1) and makes the image
// with its palette: returns its handle and sets the cursor's geometry and start (all but
// `image_bits` and `progress`), or returns null when there is no memory for it (or the size
// leaves the 16-bit range of the header).
HGLOBAL CreateOutputImage(const ImageFrame& frame, uint8_t* half_size, OutputCursor* cursor);
HGLOBAL CreateDib(int16_t width, int16_t height);
uint16_t DibColourCount(const BITMAPINFOHEADER* header);
uint16_t DibPaletteSize(const BITMAPINFOHEADER* header);
uint8_t* DibPixelAddress(BITMAPINFOHEADER* header, int16_t x, int16_t y);
uint8_t* LockDibPixel(HGLOBAL image, int16_t x, int16_t y);
void UnlockDib(HGLOBAL image);
