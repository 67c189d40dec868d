// SPDX-License-Identifier: MIT
#include "output/output_image.h"

#include <bit>
#include <cstring>

#include "output/colour_layout.h"
#include "output/size_rule.h"
#include "platform/core/memory.h"

static_assert(std::endian::native == std::endian::little, "the bitmap is stored little-endian");

namespace {

RGBQUAD* ColourTable(BITMAPINFOHEADER* header) {
  return reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(header) + header->biSize);
}

uint32_t RowBytes(const BITMAPINFOHEADER* header) {
  return DibRowBytes(header->biWidth, header->biBitCount);
}

void WriteGreyRamp(RGBQUAD* table) {
  for (int i = 0; i < 255; ++i) {
    auto level = static_cast<uint8_t>(2 * i);
    table[i].rgbBlue = table[i].rgbGreen = table[i].rgbRed = level;
  }
}

void WriteColourCube(RGBQUAD* table) {
  int index = 0;
  for (int r = 0; r < CUBE_LEVELS[CUBE_RED]; ++r) {
    for (int g = 0; g < CUBE_LEVELS[CUBE_GREEN]; ++g) {
      for (int b = 0; b < CUBE_LEVELS[CUBE_BLUE]; ++b, ++index) {
        table[index].rgbRed = static_cast<uint8_t>(CubeLevelValue(r, CUBE_LEVELS[CUBE_RED]));
        table[index].rgbGreen = static_cast<uint8_t>(CubeLevelValue(g, CUBE_LEVELS[CUBE_GREEN]));
        table[index].rgbBlue = static_cast<uint8_t>(CubeLevelValue(b, CUBE_LEVELS[CUBE_BLUE]));
      }
    }
  }
}

// Settles full or half size and the geometry that the writers rely on: the output size (the
// frame's, halved and rounded up at half size), the padded width at which out_x wraps and the
// place of the first MCU.
void SetOutputGeometry(const ImageFrame& frame, uint8_t* half_size, OutputCursor* out) {
  if (IsAutomaticSize(*half_size))
    *half_size = AutoSizeIsHalf(frame.image_width, frame.image_height) ? 1 : 0;
  int32_t width = frame.image_width, height = frame.image_height;
  out->padded_width = 8 * frame.blocks_across;
  out->out_x = 0;
  out->out_y = height - (frame.layout == LAYOUT_411 ? 16 : 8);
  if (*half_size != 0) {
    width = static_cast<uint16_t>((width + 1u) >> 1);
    height = static_cast<uint16_t>((height + 1u) >> 1);
    out->out_y = (out->out_y + 1) >> 1;
    out->padded_width >>= 1;
  }
  out->output_width = width;
  out->output_height = height;
  out->row_stride = width + ((4 - width % 4) % 4);
  out->grey_output = frame.grey_output;
  out->picture_done = 0;
  out->stopped = 0;
}

}  // namespace

HGLOBAL CreateOutputImage(const ImageFrame& frame, uint8_t* half_size, OutputCursor* cursor) {
  SetOutputGeometry(frame, half_size, cursor);
  HGLOBAL image = CreateDib(static_cast<int16_t>(cursor->output_width),
                            static_cast<int16_t>(cursor->output_height));
  if (image == nullptr) return nullptr;
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(image));
  if (frame.grey_output)
    WriteGreyRamp(ColourTable(header));
  else
    WriteColourCube(ColourTable(header));
  GlobalUnlock(image);
  return image;
}

HGLOBAL CreateDib(int16_t width, int16_t height) {
  // Sizes enter the header as signed 16-bit values: beyond 32767 pixels there is no image.
  if (width <= 0 || height <= 0) return nullptr;
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = 0;
  header.biClrUsed = 256;
  header.biClrImportant = 0;
  header.biSizeImage = RowBytes(&header) * static_cast<uint32_t>(height);
  size_t bytes = 4 * size_t{header.biClrUsed} + 40 + size_t{header.biSizeImage};
  // The block comes zero-filled, so the bytes that nothing writes are always 0.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (block == nullptr) return nullptr;
  std::memcpy(GlobalLock(block), &header, sizeof header);
  GlobalUnlock(block);
  return block;
}

uint16_t DibColourCount(const BITMAPINFOHEADER* header) {
  return static_cast<uint16_t>(DibColourEntries(*header));
}

uint16_t DibPaletteSize(const BITMAPINFOHEADER* header) {
  return static_cast<uint16_t>(DibColourCount(header) * 4);
}

uint8_t* DibPixelAddress(BITMAPINFOHEADER* header, int16_t x, int16_t y) {
  ptrdiff_t offset = static_cast<ptrdiff_t>(header->biSize) + DibPaletteSize(header) +
                     static_cast<ptrdiff_t>(y) * RowBytes(header) + x;
  return reinterpret_cast<uint8_t*>(header) + offset;
}

uint8_t* LockDibPixel(HGLOBAL image, int16_t x, int16_t y) {
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(image));
  return DibPixelAddress(header, x, y);
}

void UnlockDib(HGLOBAL image) {
  GlobalUnlock(image);
}
