// SPDX-License-Identifier: MIT
#include "output/block_store.h"

#include <cstddef>

#include "output/output_cursor.h"
#include "platform/core/progress.h"

void ToGreyIndices8x8(int16_t* block) {
  for (int i = 0; i < 64; ++i) block[i] = GreyIndex(block[i]);
}

void ToGreyIndices4x4(int16_t* block) {
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) block[8 * y + x] = GreyIndex(block[8 * y + x]);
  }
}

namespace {

// Copies a size x size block (row stride 8) whose top-left element lands on image row y + size
// - 1, column x. Rows below image row 0 and columns past the right edge are dropped.
void StoreBlock(const OutputCursor& out, const int16_t* block, int x, int y, int size) {
  const int height = out.output_height, width = out.output_width;
  const ptrdiff_t stride = out.row_stride;
  int first_row = 0;
  int rows = size, cols = size;
  if (!BlockInsidePicture(out, x, y, size)) {
    rows = y + size < size ? y + size : size;
    cols = width - x < size ? width - x : size;
    // The grid never reaches above the picture; should it, those rows are dropped too.
    if (y + size > height) first_row = y + size - height;
    if (rows <= 0 || cols <= 0 || x < 0 || first_row >= rows) return;
  }
  uint8_t* p = out.image_bits + static_cast<ptrdiff_t>(y + size - 1 - first_row) * stride + x;
  for (int r = first_row; r < rows; ++r, p -= stride) {
    const int16_t* row = block + 8 * r;
    for (int c = 0; c < cols; ++c) p[c] = static_cast<uint8_t>(row[c]);
  }
}

}  // namespace

void StoreBlock8x8(const OutputCursor& out, const int16_t* block, int x, int y) {
  StoreBlock(out, block, x, y, 8);
}

void StoreBlock4x4(const OutputCursor& out, const int16_t* block, int x, int y) {
  StoreBlock(out, block, x, y, 4);
}

void AdvanceMcu(OutputCursor* out, int mcu_width, int mcu_height) {
  out->out_x += mcu_width;
  if (out->out_x < out->padded_width) return;
  out->out_x = 0;
  out->out_y -= mcu_height;
  if (PictureEndsAt(out->out_y, mcu_height)) {
    out->picture_done = 1;
    return;
  }
  ShowProgress(out->progress, out->out_y, out->output_height);
  if (StopAsked(out->progress)) out->stopped = 1;  // the MCU loop ends after this MCU
}
