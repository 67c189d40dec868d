// The eight MCU writers: they turn one decoded MCU into palette indices in the image, step the
// output position, report progress after each MCU row but the last, and end the picture.
//
// Each writer is the store of its layout and size at the output position, then AdvanceMcu: the
// store alone converts and stores an MCU at a place that the caller gives, stepping and
// reporting nothing, as the worker threads of a parallel decode store their MCUs.
#pragma once

#include <cstdint>

#include "decoder/decoder_state.h"
#include "output/block_store.h"
#include "platform/core/types.h"

using McuWriter = void(HWND progress_window, uint8_t* image_bits, int16_t* blocks);
// x and y in the sense of out_x and out_y: the image column of the MCU's left edge, and the
// bottom-up image row of its lowest blocks' bottom row.
using McuStore = void(uint8_t* image_bits, int16_t* blocks, int x, int y);

McuStore StoreGreyMcu, StoreGreyMcuHalf;
McuStore StoreColour444Mcu, StoreColour444McuHalf;
McuStore StoreColour422Mcu, StoreColour422McuHalf;
McuStore StoreColour411Mcu, StoreColour411McuHalf;

// The writer of a store, for an MCU of width x height output pixels.
template <McuStore* Store, int Width, int Height>
void WriteStoredMcu(HWND progress_window, uint8_t* image_bits, int16_t* blocks) {
  Store(image_bits, blocks, decoder.out_x, decoder.out_y);
  AdvanceMcu(progress_window, Width, Height);
}

inline constexpr McuWriter* WriteGreyMcu = WriteStoredMcu<StoreGreyMcu, 8, 8>;
inline constexpr McuWriter* WriteGreyMcuHalf = WriteStoredMcu<StoreGreyMcuHalf, 4, 4>;
inline constexpr McuWriter* WriteColour444Mcu = WriteStoredMcu<StoreColour444Mcu, 8, 8>;
inline constexpr McuWriter* WriteColour444McuHalf = WriteStoredMcu<StoreColour444McuHalf, 4, 4>;
inline constexpr McuWriter* WriteColour422Mcu = WriteStoredMcu<StoreColour422Mcu, 16, 8>;
inline constexpr McuWriter* WriteColour422McuHalf = WriteStoredMcu<StoreColour422McuHalf, 8, 4>;
inline constexpr McuWriter* WriteColour411Mcu = WriteStoredMcu<StoreColour411Mcu, 16, 16>;
inline constexpr McuWriter* WriteColour411McuHalf = WriteStoredMcu<StoreColour411McuHalf, 8, 8>;

// The writer, and its store, for a ColourLayout and output size.
McuWriter* SelectMcuWriter(uint8_t layout, bool half_size);
McuStore* SelectMcuStore(uint8_t layout, bool half_size);
