// SPDX-License-Identifier: MIT
#include "tests/support/writer_fixture.h"

#include "decoder/headers.h"
#include "output/output_image.h"
#include "tests/support/recorded_progress.h"

Image StartPicture(uint16_t width, uint16_t height, uint8_t layout, bool half_size,
                   bool grey_output) {
  decoder.frame.image_width = width;
  decoder.frame.image_height = height;
  decoder.frame.layout = layout;
  decoder.frame.grey_output = grey_output ? 1 : 0;
  CountFrameBlocks(decoder);
  ImageFrame frame{width,
                   height,
                   layout,
                   decoder.frame.blocks_across,
                   decoder.frame.blocks_down,
                   decoder.frame.grey_output};
  decoder.image.half_size = half_size ? 1 : 0;
  decoder.output = OutputCursor{};
  decoder.output.progress = RecordingProgress();
  HGLOBAL handle = CreateOutputImage(frame, &decoder.image.half_size, &decoder.output);
  if (handle == nullptr) return Image();
  decoder.frame.image_width = static_cast<uint16_t>(decoder.output.output_width);
  decoder.frame.image_height = static_cast<uint16_t>(decoder.output.output_height);
  decoder.output.image_bits = LockDibPixel(handle, 0, 0);
  UnlockDib(handle);
  return Image(handle);
}
