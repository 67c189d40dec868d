// SPDX-License-Identifier: MIT
// What the writers write through: the picture's pixels and geometry, whether the output is grey,
// the place of the next MCU, and the progress to report after each MCU row. Set up when the
// output image is made (CreateOutputImage); the decode that owns it locks the image and sets
// `image_bits` for the time of the frame.
#pragma once

#include <cstdint>

#include "platform/core/progress.h"

struct OutputCursor {
  uint8_t* image_bits;                  // the bottom-left pixel, while the frame is decoded
  int32_t row_stride;                   // bytes per image row
  int32_t output_width, output_height;  // the picture, in output pixels
  int32_t padded_width;                 // out_x wraps where it reaches this
  uint8_t grey_output;                  // 1: grey indices, else the colour cube
  int32_t out_x, out_y;                 // the output place of the next MCU
  uint8_t picture_done;                 // set after the last MCU row
  Progress* progress;                   // told after each MCU row but the last; may be null
  uint8_t stopped;                      // the progress asked the decode to stop
};
