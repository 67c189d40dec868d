// SPDX-License-Identifier: MIT
// What the writers share: saturation, grey indices, storing a block into the bottom-up image
// with clipping, and stepping the MCU grid.
#pragma once

#include <cstdint>

#include "output/output_cursor.h"
#include "platform/core/types.h"

inline uint8_t ClampByte(int v) {
  if (v < 0) return 0;
  if (v > 255) return 255;
  return static_cast<uint8_t>(v);
}

// The grey-ramp index of a sample: the level-shifted sample (a 16-bit sum), saturated, halved.
inline int16_t GreyIndex(int16_t sample) {
  return static_cast<int16_t>(ClampByte(static_cast<int16_t>(sample + 128)) >> 1);
}

// True when a block of size x size pixels whose bottom row is image row y, and whose left
// column is image column x, lies wholly inside the picture: the stores then need no clipping.
inline bool BlockInsidePicture(const OutputCursor& out, int x, int y, int size) {
  return y >= 0 && y + size <= out.output_height && x >= 0 && x + size <= out.output_width;
}

void ToGreyIndices8x8(int16_t* block);
void ToGreyIndices4x4(int16_t* block);
// x and y are the image column of the block's left edge and the bottom-up image row of its
// bottom row; the low byte of each element is stored.
void StoreBlock8x8(const OutputCursor& out, const int16_t* block, int x, int y);
void StoreBlock4x4(const OutputCursor& out, const int16_t* block, int x, int y);
// True when the MCU row that ends with out_y at `next_out_y` was the picture's last.
inline bool PictureEndsAt(int next_out_y, int mcu_height) {
  return next_out_y <= -mcu_height;
}
// Steps the output place past an MCU of this size; after an MCU row, ends the picture or reports
// the progress (and whether it asked to stop, in `stopped`).
void AdvanceMcu(OutputCursor* out, int mcu_width, int mcu_height);
