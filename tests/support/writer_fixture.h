// SPDX-License-Identifier: MIT
// Sets up an output image and its geometry as the frame header would, so that the writers can
// be driven one MCU at a time.
#pragma once

#include <cstdint>

#include "tests/support/decode_helpers.h"

// Creates the image of a frame of this size and layout at full or half size, locks it and
// places the grid at its first MCU. The returned Image owns it.
Image StartPicture(uint16_t width, uint16_t height, uint8_t layout, bool half_size,
                   bool grey_output);
