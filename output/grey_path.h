// The grey path of every writer: each luma block of the MCU, in block order, becomes grey
// indices and is stored at its place in the MCU.
#pragma once

#include <cstdint>

void WriteGreyLumaBlocks(uint8_t* image_bits, int16_t* blocks, uint8_t layout, bool half_size);
