// SPDX-License-Identifier: MIT
// The grey path of every writer: each luma block of the MCU, in block order, becomes grey
// indices and is stored at its place in the MCU.
#pragma once

#include <cstdint>

#include "output/colour_layout.h"
#include "output/output_cursor.h"

// Where luma block b of an MCU is stored, in block sizes from the MCU's place (x, y): side by
// side, and in a 2x2 MCU the first two above the other two (image rows count from the bottom).
struct BlockPlace {
  int dx, dy;
};
constexpr BlockPlace LumaBlockPlace(uint8_t layout, int b) {
  return {b % 2, layout == LAYOUT_411 && b < 2 ? 1 : 0};
}

// Calls write(block, x, y) for each luma block of the MCU at (mcu_x, mcu_y) in block order, with
// the image column and row where the block is stored.
template <typename WriteBlock>
inline void ForEachLumaBlock(int16_t* blocks, uint8_t layout, bool half_size, int mcu_x, int mcu_y,
                             WriteBlock write) {
  const int d = half_size ? 4 : 8;
  for (int b = 0; b < LumaBlockCount(layout); ++b) {
    BlockPlace place = LumaBlockPlace(layout, b);
    write(blocks + 64 * b, mcu_x + d * place.dx, mcu_y + d * place.dy);
  }
}

// One luma block as grey indices, stored at (x, y).
void WriteGreyBlock(const OutputCursor& out, int16_t* block, int x, int y, bool half_size);

void WriteGreyLumaBlocks(const OutputCursor& out, int16_t* blocks, uint8_t layout, bool half_size,
                         int x, int y);
