// The output image: one packed 8-bit device-independent bitmap (header, 256-entry colour table,
// pixel rows bottom line first) in one global memory block, with its palettes and the
// colour-cube index tables.
#pragma once

#include <cstdint>

#include "platform/core/bitmap.h"
#include "platform/core/types.h"

// Offset of the pixel rows in an OutputImage block.
constexpr int DIB_PIXELS_OFFSET = 40 + 256 * 4;

// The colour-cube levels: value of level `level` of a channel with `levels` levels.
int CubeLevelValue(int level, int levels);

// CubeIndexTables: the sum of the three entries for a pixel's clamped red, green and blue is
// its ColourCube index.
extern uint16_t red_part[256];
extern uint16_t green_part[256];
extern uint16_t blue_part[256];

// The automatic size: half size for frames wider than 1100 or higher than 900 pixels.
inline bool AutoSizeIsHalf(uint32_t frame_width, uint32_t frame_height) {
  return frame_width > 1100 || frame_height > 900;
}

int CreateOutputImage();
HGLOBAL CreateDib(int16_t width, int16_t height);
uint16_t DibColourCount(const BITMAPINFOHEADER* header);
uint16_t DibPaletteSize(const BITMAPINFOHEADER* header);
uint8_t* DibPixelAddress(BITMAPINFOHEADER* header, int16_t x, int16_t y);
uint8_t* LockDibPixel(HGLOBAL image, int16_t x, int16_t y);
void UnlockDib(HGLOBAL image);
