// Grey output: the luma blocks of an MCU as grey-ramp indices, for one-component frames and for
// colour frames shown in grey.
#include "decoder/decoder_state.h"
#include "output/block_store.h"
#include "output/grey_path.h"
#include "output/writers.h"
#include "output/writers_fast.h"

void WriteGreyLumaBlocks(uint8_t* image_bits, int16_t* blocks, uint8_t layout, bool half_size) {
  // Block positions of the luma blocks relative to (out_x, out_y), in units of a block's size;
  // image rows count from the bottom, so dy = 1 is the upper half of a 2x2 MCU.
  struct Offset {
    int dx, dy;
  };
  static const Offset SINGLE[] = {{0, 0}};
  static const Offset PAIR[] = {{0, 0}, {1, 0}};
  static const Offset QUAD[] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
  const Offset* offsets = SINGLE;
  int count = 1;
  if (layout == LAYOUT_422) {
    offsets = PAIR;
    count = 2;
  } else if (layout == LAYOUT_411) {
    offsets = QUAD;
    count = 4;
  }
  const int d = half_size ? 4 : 8;
  for (int b = 0; b < count; ++b) {
    int16_t* block = blocks + 64 * b;
    int x = decoder.out_x + d * offsets[b].dx, y = decoder.out_y + d * offsets[b].dy;
    if (half_size) {
      ToGreyIndices4x4(block);
      StoreBlock4x4(image_bits, block, x, y);
    } else {
      ToGreyIndices8x8(block);
      StoreBlock8x8(image_bits, block, x, y);
    }
  }
}

void WriteGreyMcu(HWND progress_window, uint8_t* image_bits, int16_t* blocks) {
  WriteGreyLumaBlocks(image_bits, blocks, LAYOUT_Y, false);
  AdvanceMcu(progress_window, 8, 8);
}

void WriteGreyMcuHalf(HWND progress_window, uint8_t* image_bits, int16_t* blocks) {
  WriteGreyLumaBlocks(image_bits, blocks, LAYOUT_Y, true);
  AdvanceMcu(progress_window, 4, 4);
}

McuWriter* SelectMcuWriter(uint8_t layout, bool half_size) {
  switch (layout) {
    case LAYOUT_422:
      return half_size ? WriteColour422McuHalf : WriteColour422McuFast;
    case LAYOUT_411:
      return half_size ? WriteColour411McuHalfFast : WriteColour411McuFast;
    case LAYOUT_444:
      return half_size ? WriteColour444McuHalf : WriteColour444McuFast;
    default:
      return half_size ? WriteGreyMcuHalfFast : WriteGreyMcuFast;
  }
}
