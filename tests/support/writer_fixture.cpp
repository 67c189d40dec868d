#include "tests/support/writer_fixture.h"

#include "output/output_image.h"

Image StartPicture(uint16_t width, uint16_t height, uint8_t layout, bool half_size,
                   bool grey_output) {
  decoder.frame.image_width = width;
  decoder.frame.image_height = height;
  decoder.frame.layout = layout;
  decoder.frame.grey_output = grey_output ? 1 : 0;
  decoder.image.half_size = half_size ? 1 : 0;
  decoder.frame.blocks_across = static_cast<uint16_t>((width + 7) / 8);
  decoder.frame.blocks_down = static_cast<uint16_t>((height + 7) / 8);
  if (layout == LAYOUT_411 || layout == LAYOUT_422)
    decoder.frame.blocks_across += decoder.frame.blocks_across & 1;
  if (layout == LAYOUT_411) decoder.frame.blocks_down += decoder.frame.blocks_down & 1;
  decoder.scan.picture_done = 0;
  if (CreateOutputImage() != 0) return Image();
  decoder.image.image_bits = LockDibPixel(decoder.image.image_handle, 0, 0);
  UnlockDib(decoder.image.image_handle);
  HGLOBAL handle = decoder.image.image_handle;
  decoder.image.image_handle = nullptr;
  return Image(handle);
}
