// SPDX-License-Identifier: MIT
// The header and colour-table entry of a device-independent bitmap, as the Windows bitmap format
// lays them out: the decoder's output image, the window layer's painting and the BMP files of
// the command line all share them.
#pragma once

#include <cstdint>

struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
};

// Bytes of one pixel row: whole 32-bit words.
inline uint32_t DibRowBytes(int32_t width, uint16_t bit_count) {
  return ((static_cast<uint32_t>(width) * bit_count + 31) / 32) * 4;
}

// Entries of the colour table that follows the header: biClrUsed or, when that is 0, 2, 16 or
// 256 for 1, 4 or 8 bits and none otherwise.
inline uint32_t DibColourEntries(const BITMAPINFOHEADER& header) {
  uint16_t bits = header.biBitCount;
  if (header.biClrUsed != 0) return header.biClrUsed;
  return bits == 1 || bits == 4 || bits == 8 ? 1u << bits : 0;
}

// Offset of the pixel rows from the header's start: the header, then the colour table.
inline uint32_t DibPixelsOffset(const BITMAPINFOHEADER& header) {
  return header.biSize + 4 * DibColourEntries(header);
}
