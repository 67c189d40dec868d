#include "tests/support/writer_fixture.h"

#include "output/output_image.h"

Image StartPicture(uint16_t width, uint16_t height, uint8_t layout, bool half_size,
                   bool grey_output) {
  decoder.image_width = width;
  decoder.image_height = height;
  decoder.layout = layout;
  decoder.grey_output = grey_output ? 1 : 0;
  decoder.half_size = half_size ? 1 : 0;
  decoder.blocks_across = static_cast<uint16_t>((width + 7) / 8);
  decoder.blocks_down = static_cast<uint16_t>((height + 7) / 8);
  if (layout == LAYOUT_411 || layout == LAYOUT_422)
    decoder.blocks_across += decoder.blocks_across & 1;
  if (layout == LAYOUT_411) decoder.blocks_down += decoder.blocks_down & 1;
  decoder.picture_done = 0;
  if (CreateOutputImage() != 0) return Image();
  decoder.image_bits = LockDibPixel(decoder.image_handle, 0, 0);
  UnlockDib(decoder.image_handle);
  HGLOBAL handle = decoder.image_handle;
  decoder.image_handle = nullptr;
  return Image(handle);
}
