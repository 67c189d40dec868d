// SPDX-License-Identifier: MIT
#include "output/writers_fast.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstring>

#include "output/block_store.h"
#include "output/colour.h"
#include "output/colour_cube.h"
#include "output/grey_path.h"
#include "output/output_cursor.h"

namespace {

using V = __m128i;

V Load(const int16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const V*>(p));
}
void Store(int16_t* p, V v) {
  _mm_storeu_si128(reinterpret_cast<V*>(p), v);
}

// True when every chroma sample of the two blocks lies within +-FAST_CHROMA_LIMIT.
bool ChromaInRange(const int16_t* cb, const int16_t* cr) {
  V high = _mm_set1_epi16(-32768), low = _mm_set1_epi16(32767);
  for (int i = 0; i < 64; i += 8) {
    V b = Load(cb + i), r = Load(cr + i);
    high = _mm_max_epi16(high, _mm_max_epi16(b, r));
    low = _mm_min_epi16(low, _mm_min_epi16(b, r));
  }
  V outside = _mm_or_si128(_mm_cmpgt_epi16(high, _mm_set1_epi16(FAST_CHROMA_LIMIT)),
                           _mm_cmplt_epi16(low, _mm_set1_epi16(-FAST_CHROMA_LIMIT)));
  return _mm_movemask_epi8(outside) == 0;
}

// One channel: ClampByte of (64 (y + 128) + term + offset) >> 6, which is
// y + 128 + ((term + offset) >> 6) since 64 (y + 128) is a multiple of 64. The term and the
// offset fit 16 bits for chroma within the limit; the saturating addition then saturates
// exactly where the clamp would.
V Channel(V y, V term, const int16_t* offsets) {
  V shift = _mm_srai_epi16(_mm_add_epi16(term, Load(offsets)), 6);
  V v = _mm_adds_epi16(y, _mm_add_epi16(shift, _mm_set1_epi16(128)));
  return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
}

// CubeIndexPart of the channel in every lane (values 0 to 255): the level (L v) >> 8 is the
// high half of v times 256 L.
template <CubeChannel CHANNEL>
V CubeIndexParts(V v) {
  V level = _mm_mulhi_epu16(v, _mm_set1_epi16(static_cast<int16_t>(256 * CUBE_LEVELS[CHANNEL])));
  if constexpr (CUBE_STRIDES[CHANNEL] == 1) return level;
  return _mm_mullo_epi16(level, _mm_set1_epi16(CUBE_STRIDES[CHANNEL]));
}

// ConvertPixel of eight pixels: luma, the chroma sample of each pixel, and the dither offsets
// of its cell in the three planes.
V ConvertEight(V y, V cb, V cr, const int16_t* red, const int16_t* green, const int16_t* blue) {
  V r = Channel(y, _mm_mullo_epi16(cr, _mm_set1_epi16(RED_FROM_CR)), red);
  V g = Channel(y,
                _mm_add_epi16(_mm_mullo_epi16(cb, _mm_set1_epi16(GREEN_FROM_CB)),
                              _mm_mullo_epi16(cr, _mm_set1_epi16(GREEN_FROM_CR))),
                green);
  V b = Channel(y, _mm_mullo_epi16(cb, _mm_set1_epi16(BLUE_FROM_CB)), blue);
  return _mm_add_epi16(_mm_add_epi16(CubeIndexParts<CUBE_RED>(r), CubeIndexParts<CUBE_GREEN>(g)),
                       CubeIndexParts<CUBE_BLUE>(b));
}

// Each of four chroma samples (the lanes from `first`) twice over.
V Doubled(const int16_t* row, int first) {
  V samples = _mm_loadl_epi64(reinterpret_cast<const V*>(row + first));
  return _mm_unpacklo_epi16(samples, samples);
}

template <int CELLS>
void ConvertRow(int16_t* luma, V cb, V cr, const DitherTable<CELLS>& dither, int entry) {
  Store(luma, ConvertEight(Load(luma), cb, cr, dither.plane[0] + entry, dither.plane[1] + entry,
                           dither.plane[2] + entry));
}

// StoreBlock8x8 and StoreBlock4x4 of blocks whose elements are palette indices (0 to 255, so
// that saturating to a byte keeps the low byte): a row at a time where the block lies wholly
// inside the picture, else the stores themselves.
void StoreIndices8x8(const OutputCursor& out, const int16_t* block, int x, int y) {
  if (!BlockInsidePicture(out, x, y, 8)) {
    StoreBlock8x8(out, block, x, y);
    return;
  }
  uint8_t* p = out.image_bits + static_cast<ptrdiff_t>(y + 7) * out.row_stride + x;
  for (int r = 0; r < 8; ++r, p -= out.row_stride) {
    V row = Load(block + 8 * r);
    _mm_storel_epi64(reinterpret_cast<V*>(p), _mm_packus_epi16(row, row));
  }
}

void StoreIndices4x4(const OutputCursor& out, const int16_t* block, int x, int y) {
  if (!BlockInsidePicture(out, x, y, 4)) {
    StoreBlock4x4(out, block, x, y);
    return;
  }
  uint8_t* p = out.image_bits + static_cast<ptrdiff_t>(y + 3) * out.row_stride + x;
  for (int r = 0; r < 4; ++r, p -= out.row_stride) {
    V row = _mm_loadl_epi64(reinterpret_cast<const V*>(block + 8 * r));
    int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(row, row));
    std::memcpy(p, &bytes, 4);
  }
}

// The luma blocks of the MCU, converted to palette indices, each stored at its place.
void StoreLumaIndices(const OutputCursor& out, int16_t* blocks, uint8_t layout, bool half_size,
                      int x, int y) {
  ForEachLumaBlock(blocks, layout, half_size, x, y, [&](int16_t* block, int bx, int by) {
    if (half_size) {
      StoreIndices4x4(out, block, bx, by);
    } else {
      StoreIndices8x8(out, block, bx, by);
    }
  });
}

// WriteGreyBlock of a block that lies wholly inside the picture, in one pass over its rows:
// each row becomes grey indices (ClampByte of the 16-bit sum e + 128, halved) in the block and
// in the image.
void WriteGreyBlockInside(const OutputCursor& out, int16_t* block, int x, int y, int d) {
  uint8_t* p = out.image_bits + static_cast<ptrdiff_t>(y + d - 1) * out.row_stride + x;
  for (int r = 0; r < d; ++r, p -= out.row_stride) {
    V e = _mm_add_epi16(Load(block + 8 * r), _mm_set1_epi16(128));
    e = _mm_min_epi16(_mm_max_epi16(e, _mm_setzero_si128()), _mm_set1_epi16(255));
    e = _mm_srli_epi16(e, 1);
    V bytes = _mm_packus_epi16(e, e);
    if (d == 8) {
      Store(block + 8 * r, e);
      _mm_storel_epi64(reinterpret_cast<V*>(p), bytes);
    } else {
      _mm_storel_epi64(reinterpret_cast<V*>(block + 8 * r), e);
      int four = _mm_cvtsi128_si32(bytes);
      std::memcpy(p, &four, 4);
    }
  }
}

// The grey path of every writer (WriteGreyLumaBlocks), the blocks inside the picture a row at a
// time.
void WriteGreyBlocks(const OutputCursor& out, int16_t* blocks, uint8_t layout, bool half_size,
                     int x, int y) {
  ForEachLumaBlock(blocks, layout, half_size, x, y, [&](int16_t* block, int bx, int by) {
    const int d = half_size ? 4 : 8;
    if (BlockInsidePicture(out, bx, by, d)) {
      WriteGreyBlockInside(out, block, bx, by, d);
    } else {
      WriteGreyBlock(out, block, bx, by, half_size);
    }
  });
}

}  // namespace

void StoreGreyMcuFast(const OutputCursor& out, int16_t* blocks, int x, int y) {
  WriteGreyBlocks(out, blocks, LAYOUT_Y, false, x, y);
}

void StoreGreyMcuHalfFast(const OutputCursor& out, int16_t* blocks, int x, int y) {
  WriteGreyBlocks(out, blocks, LAYOUT_Y, true, x, y);
}

void StoreColour444McuFast(const OutputCursor& out, int16_t* blocks, int x, int y) {
  if (out.grey_output) {
    WriteGreyBlocks(out, blocks, LAYOUT_444, false, x, y);
    return;
  }
  if (!ChromaInRange(blocks + 64, blocks + 128)) {
    StoreColour444Mcu(out, blocks, x, y);
    return;
  }
  for (int i = 0; i < 64; i += 8) {
    ConvertRow(blocks + i, Load(blocks + 64 + i), Load(blocks + 128 + i), Dither8x8, i);
  }
  StoreIndices8x8(out, blocks, x, y);
}

void StoreColour422McuFast(const OutputCursor& out, int16_t* blocks, int x, int y) {
  if (out.grey_output) {
    WriteGreyBlocks(out, blocks, LAYOUT_422, false, x, y);
    return;
  }
  if (!ChromaInRange(blocks + 128, blocks + 192)) {
    StoreColour422Mcu(out, blocks, x, y);
    return;
  }
  const int16_t* cb = blocks + 128;
  const int16_t* cr = blocks + 192;
  for (int b = 0; b < 2; ++b) {
    for (int i = 0; i < 8; ++i) {
      ConvertRow(blocks + 64 * b + 8 * i, Doubled(cb + 8 * i, 4 * b), Doubled(cr + 8 * i, 4 * b),
                 Dither16x8, 64 * b + 8 * i);
    }
  }
  StoreLumaIndices(out, blocks, LAYOUT_422, false, x, y);
}

void StoreColour411McuFast(const OutputCursor& out, int16_t* blocks, int x, int y) {
  if (out.grey_output) {
    WriteGreyBlocks(out, blocks, LAYOUT_411, false, x, y);
    return;
  }
  if (!ChromaInRange(blocks + 256, blocks + 320)) {
    StoreColour411Mcu(out, blocks, x, y);
    return;
  }
  const int16_t* cb = blocks + 256;
  const int16_t* cr = blocks + 320;
  // Block b is left (even b) or right, top (b < 2) or bottom; its row r takes chroma row
  // 4 (b / 2) + r / 2, columns 4 (b % 2) to 4 (b % 2) + 3.
  for (int b = 0; b < 4; ++b) {
    for (int r = 0; r < 8; ++r) {
      int chroma = 8 * (4 * (b / 2) + r / 2);
      ConvertRow(blocks + 64 * b + 8 * r, Doubled(cb + chroma, 4 * (b % 2)),
                 Doubled(cr + chroma, 4 * (b % 2)), Dither8x8, 8 * r);
    }
  }
  StoreLumaIndices(out, blocks, LAYOUT_411, false, x, y);
}

void StoreColour411McuHalfFast(const OutputCursor& out, int16_t* blocks, int x, int y) {
  if (out.grey_output) {
    WriteGreyBlocks(out, blocks, LAYOUT_411, true, x, y);
    return;
  }
  if (!ChromaInRange(blocks + 256, blocks + 320)) {
    StoreColour411McuHalf(out, blocks, x, y);
    return;
  }
  const int16_t* cb = blocks + 256;
  const int16_t* cr = blocks + 320;
  // Row r of the corners of a left and a right block side by side: chroma row s + r / 2,
  // columns 0 to 3 doubled, and dither entries 8 r to 8 r + 7.
  for (int pair = 0; pair < 2; ++pair) {
    int16_t* left = blocks + 128 * pair;
    int16_t* right = left + 64;
    for (int r = 0; r < 4; ++r) {
      int chroma = 8 * (2 * pair + r / 2);
      V y = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const V*>(left + 8 * r)),
                               _mm_loadl_epi64(reinterpret_cast<const V*>(right + 8 * r)));
      V index = ConvertEight(y, Doubled(cb + chroma, 0), Doubled(cr + chroma, 0),
                             Dither8x8.plane[0] + 8 * r, Dither8x8.plane[1] + 8 * r,
                             Dither8x8.plane[2] + 8 * r);
      _mm_storel_epi64(reinterpret_cast<V*>(left + 8 * r), index);
      _mm_storel_epi64(reinterpret_cast<V*>(right + 8 * r), _mm_srli_si128(index, 8));
    }
  }
  StoreLumaIndices(out, blocks, LAYOUT_411, true, x, y);
}
