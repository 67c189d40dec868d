// SPDX-License-Identifier: MIT
// The block of a true-colour picture: the packed device-independent bitmap of the 1.1 output
// image, with 24 bits per pixel (blue, green, red) and no colour table, or 8 bits with a
// 256-level grey table; rows bottom line first, each padded to a multiple of 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/bitmap.h"
#include "platform/core/types.h"

size_t PictureBlockBytes(uint32_t width, uint32_t height, bool grey);
// The memory flags of a block of the true-colour view of this many bytes: huge pages up to 64
// MiB (a 12-megapixel picture takes 3 of every 4 page faults' time less), ordinary ones beyond,
// where gathering hundreds of megabytes of huge pages has made single decodes of 48 and 192
// megapixels twice as slow as djpeg's.
unsigned PictureBlockFlags(size_t bytes);
// A zero-filled picture of this size with its header and, for grey, its grey table; null when
// the memory cannot be had.
HGLOBAL CreatePictureBlock(uint32_t width, uint32_t height, bool grey);
// The first byte of a row, counted from the top of the picture, in a locked block.
uint8_t* PictureRow(BITMAPINFOHEADER* header, uint32_t row_from_top);
