// SPDX-License-Identifier: MIT
#include "tests/support/writer_fixture.h"

#include "decoder/headers.h"
#include "output/output_image.h"

Image StartPicture(uint16_t width, uint16_t height, uint8_t layout, bool half_size,
                   bool grey_output) {
  decoder.frame.image_width = width;
  decoder.frame.image_height = height;
  decoder.frame.layout = layout;
  decoder.frame.grey_output = grey_output ? 1 : 0;
  decoder.image.half_size = half_size ? 1 : 0;
  CountFrameBlocks();
  decoder.scan.picture_done = 0;
  if (CreateOutputImage() != 0) return Image();
  decoder.image.image_bits = LockDibPixel(decoder.image.image_handle, 0, 0);
  UnlockDib(decoder.image.image_handle);
  HGLOBAL handle = decoder.image.image_handle;
  decoder.image.image_handle = nullptr;
  return Image(handle);
}
