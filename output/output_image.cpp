// SPDX-License-Identifier: MIT
#include "output/output_image.h"

#include <bit>
#include <cstring>

#include "decoder/decoder_state.h"
#include "platform/core/memory.h"

static_assert(std::endian::native == std::endian::little, "the bitmap is stored little-endian");

uint16_t red_part[256];
uint16_t green_part[256];
uint16_t blue_part[256];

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

void FillCubeIndexTables() {
  for (int v = 0; v < 256; ++v) {
    red_part[v] = CubeIndexPart(CUBE_RED, v);
    green_part[v] = CubeIndexPart(CUBE_GREEN, v);
    blue_part[v] = CubeIndexPart(CUBE_BLUE, v);
  }
}

// Settles full or half size and the geometry that the writers rely on.
void SetOutputGeometry() {
  if (IsAutomaticSize(decoder.image.half_size)) {
    decoder.image.half_size =
        AutoSizeIsHalf(decoder.frame.image_width, decoder.frame.image_height) ? 1 : 0;
  }
  decoder.image.padded_width = 8 * decoder.frame.blocks_across;
  decoder.image.padded_height = 8 * decoder.frame.blocks_down;
  decoder.scan.out_x = 0;
  decoder.scan.out_y = decoder.frame.image_height - (decoder.frame.layout == LAYOUT_411 ? 16 : 8);
  if (decoder.image.half_size != 0) {
    decoder.frame.image_width = static_cast<uint16_t>((decoder.frame.image_width + 1u) >> 1);
    decoder.frame.image_height = static_cast<uint16_t>((decoder.frame.image_height + 1u) >> 1);
    decoder.scan.out_y = (decoder.scan.out_y + 1) >> 1;
    decoder.image.padded_width >>= 1;
    decoder.image.padded_height >>= 1;
  }
  decoder.image.output_width = decoder.frame.image_width;
  decoder.image.output_height = decoder.frame.image_height;
  decoder.image.row_stride = decoder.frame.image_width + ((4 - decoder.frame.image_width % 4) % 4);
}

}  // namespace

int CreateOutputImage() {
  SetOutputGeometry();
  decoder.image.image_handle = nullptr;
  decoder.image.image_handle = CreateDib(static_cast<int16_t>(decoder.frame.image_width),
                                         static_cast<int16_t>(decoder.frame.image_height));
  if (decoder.image.image_handle == nullptr) {
    ReportOutOfMemory();
    return -1;
  }
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(decoder.image.image_handle));
  if (decoder.frame.grey_output) {
    WriteGreyRamp(ColourTable(header));
  } else {
    WriteColourCube(ColourTable(header));
    FillCubeIndexTables();
  }
  GlobalUnlock(decoder.image.image_handle);
  return 0;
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
