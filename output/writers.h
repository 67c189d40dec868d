// The eight MCU writers: they turn one decoded MCU into palette indices in the image, step the
// output position, report progress after each MCU row but the last, and end the picture.
#pragma once

#include <cstdint>

#include "platform/core/types.h"

using McuWriter = void(HWND progress_window, uint8_t* image_bits, int16_t* blocks);

McuWriter WriteGreyMcu, WriteGreyMcuHalf;
McuWriter WriteColour444Mcu, WriteColour444McuHalf;
McuWriter WriteColour422Mcu, WriteColour422McuHalf;
McuWriter WriteColour411Mcu, WriteColour411McuHalf;

// The writer for a ColourLayout and output size.
McuWriter* SelectMcuWriter(uint8_t layout, bool half_size);
