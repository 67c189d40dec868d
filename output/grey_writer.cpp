// SPDX-License-Identifier: MIT
// Grey output: the luma blocks of an MCU as grey-ramp indices, for one-component frames and for
// colour frames shown in grey.
#include "output/block_store.h"
#include "output/grey_path.h"
#include "output/output_cursor.h"
#include "output/writers.h"

void WriteGreyBlock(const OutputCursor& out, int16_t* block, int x, int y, bool half_size) {
  if (half_size) {
    ToGreyIndices4x4(block);
    StoreBlock4x4(out, block, x, y);
  } else {
    ToGreyIndices8x8(block);
    StoreBlock8x8(out, block, x, y);
  }
}

void WriteGreyLumaBlocks(const OutputCursor& out, int16_t* blocks, uint8_t layout, bool half_size,
                         int x, int y) {
  ForEachLumaBlock(blocks, layout, half_size, x, y, [&](int16_t* block, int bx, int by) {
    WriteGreyBlock(out, block, bx, by, half_size);
  });
}

void StoreGreyMcu(const OutputCursor& out, int16_t* blocks, int x, int y) {
  WriteGreyLumaBlocks(out, blocks, LAYOUT_Y, false, x, y);
}

void StoreGreyMcuHalf(const OutputCursor& out, int16_t* blocks, int x, int y) {
  WriteGreyLumaBlocks(out, blocks, LAYOUT_Y, true, x, y);
}
