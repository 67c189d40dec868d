// SPDX-License-Identifier: MIT
// The output image: one packed 8-bit device-independent bitmap (header, 256-entry colour table,
// pixel rows bottom line first) in one global memory block, with its palettes and the
// colour-cube index tables.
#pragma once

#include <cstdint>

#include "output/colour_cube.h"
#include "platform/core/bitmap.h"
#include "platform/core/types.h"

// Offset of the pixel rows in an OutputImage block.
constexpr int DIB_PIXELS_OFFSET = 40 + 256 * 4;

// CubeIndexTables: the sum of the three entries for a pixel's clamped red, green and blue is
// its ColourCube index (colour_cube.h).
extern uint16_t red_part[256];
extern uint16_t green_part[256];
extern uint16_t blue_part[256];

int CreateOutputImage();
HGLOBAL CreateDib(int16_t width, int16_t height);
uint16_t DibColourCount(const BITMAPINFOHEADER* header);
uint16_t DibPaletteSize(const BITMAPINFOHEADER* header);
uint8_t* DibPixelAddress(BITMAPINFOHEADER* header, int16_t x, int16_t y);
uint8_t* LockDibPixel(HGLOBAL image, int16_t x, int16_t y);
void UnlockDib(HGLOBAL image);
