// SPDX-License-Identifier: MIT
#include "photo/picture_block.h"

#include <cstring>

#include "platform/core/memory.h"

namespace {

// Lays out a bitmap in one global memory block: a 40-byte header, 1024 bytes of table for grey,
// then the rows. The creating function takes its size and memory flags from the two functions
// before it and fills in header and table. Rows are later found from the header alone, so the
// header's fields and the computed size must describe the same layout.
constexpr uint32_t HEADER_BYTES = sizeof(BITMAPINFOHEADER);
constexpr uint32_t GREY_LEVELS = 256;

BITMAPINFOHEADER PictureHeader(uint32_t width, uint32_t height, bool grey) {
  BITMAPINFOHEADER header{};
  header.biSize = HEADER_BYTES;
  header.biWidth = static_cast<int32_t>(width);
  header.biHeight = static_cast<int32_t>(height);
  header.biPlanes = 1;
  header.biBitCount = grey ? 8 : 24;
  header.biCompression = 0;
  // The offset of the pixels is derived from this count: 40 + 4 * 256 = 1064 for grey, 40 for
  // colour.
  header.biClrUsed = grey ? GREY_LEVELS : 0;
  header.biSizeImage = DibRowBytes(header.biWidth, header.biBitCount) * height;
  return header;
}

}  // namespace

// A 5 by 2 colour picture has rows of 15 bytes padded to 16, so it takes 40 + 2 * 16 = 72 bytes.
size_t PictureBlockBytes(uint32_t width, uint32_t height, bool grey) {
  uint16_t bits = grey ? 8 : 24;
  return HEADER_BYTES + (grey ? 4 * GREY_LEVELS : 0) +
         size_t{DibRowBytes(static_cast<int32_t>(width), bits)} * height;
}

unsigned PictureBlockFlags(size_t bytes) {
  constexpr size_t HUGE_PAGES_MOST = size_t{64} << 20;
  unsigned flags = GMEM_MOVEABLE | GMEM_ZEROINIT;
  return bytes > HUGE_PAGES_MOST ? flags | GMEM_PLAIN_PAGES : flags;
}

HGLOBAL CreatePictureBlock(uint32_t width, uint32_t height, bool grey) {
  size_t size = PictureBlockBytes(width, height, grey);
  HGLOBAL block = GlobalAlloc(PictureBlockFlags(size), size);
  if (block == nullptr) return nullptr;
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  BITMAPINFOHEADER header = PictureHeader(width, height, grey);
  std::memcpy(bytes, &header, sizeof header);
  if (grey) {
    auto* table = reinterpret_cast<RGBQUAD*>(bytes + HEADER_BYTES);
    // Entry n is the grey of brightness n, so a pixel's byte is its brightness.
    for (uint32_t level = 0; level < GREY_LEVELS; ++level) {
      auto value = static_cast<uint8_t>(level);
      table[level] = {value, value, value, 0};
    }
  }
  GlobalUnlock(block);
  return block;
}

uint8_t* PictureRow(BITMAPINFOHEADER* header, uint32_t row_from_top) {
  // The top row lies last in memory: with a height of 3, row 0 is stored as row 2. The row must be
  // below the height, or the subtraction wraps.
  size_t row = static_cast<size_t>(header->biHeight) - 1 - row_from_top;
  return reinterpret_cast<uint8_t*>(header) + DibPixelsOffset(*header) +
         row * DibRowBytes(header->biWidth, header->biBitCount);
}
