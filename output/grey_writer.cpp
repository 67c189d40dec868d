// Grey output: the luma blocks of an MCU as grey-ramp indices, for one-component frames and for
// colour frames shown in grey.
#include "decoder/decoder_state.h"
#include "output/block_store.h"
#include "output/grey_path.h"
#include "output/writers.h"

void WriteGreyBlock(uint8_t* image_bits, int16_t* block, int x, int y, bool half_size) {
  if (half_size) {
    ToGreyIndices4x4(block);
    StoreBlock4x4(image_bits, block, x, y);
  } else {
    ToGreyIndices8x8(block);
    StoreBlock8x8(image_bits, block, x, y);
  }
}

void WriteGreyLumaBlocks(uint8_t* image_bits, int16_t* blocks, uint8_t layout, bool half_size) {
  ForEachLumaBlock(blocks, layout, half_size, [&](int16_t* block, int x, int y) {
    WriteGreyBlock(image_bits, block, x, y, half_size);
  });
}

void WriteGreyMcu(HWND progress_window, uint8_t* image_bits, int16_t* blocks) {
  WriteGreyLumaBlocks(image_bits, blocks, LAYOUT_Y, false);
  AdvanceMcu(progress_window, 8, 8);
}

void WriteGreyMcuHalf(HWND progress_window, uint8_t* image_bits, int16_t* blocks) {
  WriteGreyLumaBlocks(image_bits, blocks, LAYOUT_Y, true);
  AdvanceMcu(progress_window, 4, 4);
}
