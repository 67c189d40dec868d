// SPDX-License-Identifier: MIT
// The eight MCU writers: they turn one decoded MCU into palette indices in the image, step the
// output position, report progress after each MCU row but the last, and end the picture.
//
// Each writer is the store of its layout and size at the output position, then AdvanceMcu: the
// store alone converts and stores an MCU at a place that the caller gives, stepping and
// reporting nothing, as the worker threads of a parallel decode store their MCUs.
#pragma once

#include <cstdint>

#include "output/block_store.h"
#include "output/colour_layout.h"
#include "output/output_cursor.h"
#include "platform/core/types.h"

using McuWriter = void(OutputCursor* out, int16_t* blocks);
// x and y in the sense of out_x and out_y: the image column of the MCU's left edge, and the
// bottom-up image row of its lowest blocks' bottom row.
using McuStore = void(const OutputCursor& out, int16_t* blocks, int x, int y);

McuStore StoreGreyMcu, StoreGreyMcuHalf;
McuStore StoreColour444Mcu, StoreColour444McuHalf;
McuStore StoreColour422Mcu, StoreColour422McuHalf;
McuStore StoreColour411Mcu, StoreColour411McuHalf;

// The output pixels of an MCU across and down, for a ColourLayout and output size.
constexpr int McuWidth(uint8_t layout, bool half_size) {
  return (layout == LAYOUT_422 || layout == LAYOUT_411 ? 16 : 8) / (half_size ? 2 : 1);
}
constexpr int McuHeight(uint8_t layout, bool half_size) {
  return (layout == LAYOUT_411 ? 16 : 8) / (half_size ? 2 : 1);
}

// The writer of a store, for the MCUs of a ColourLayout and output size.
template <McuStore* Store, uint8_t Layout, bool HalfSize>
void WriteStoredMcu(OutputCursor* out, int16_t* blocks) {
  Store(*out, blocks, out->out_x, out->out_y);
  AdvanceMcu(out, McuWidth(Layout, HalfSize), McuHeight(Layout, HalfSize));
}

// The writer, and its store, for a ColourLayout and output size: the fast one where there is one
// (writers_fast.h), which gives the same image as the writer of the store above that it stands
// for. SelectReferenceMcuWriter gives that writer itself, for comparing the two.
McuWriter* SelectMcuWriter(uint8_t layout, bool half_size);
McuStore* SelectMcuStore(uint8_t layout, bool half_size);
McuWriter* SelectReferenceMcuWriter(uint8_t layout, bool half_size);
