// SPDX-License-Identifier: MIT
#include "truecolour/library_rows.h"

#include <algorithm>

#include "photo/picture_block.h"

namespace {

constexpr JDIMENSION ROWS_PER_READ = 16;

// Adobe's inverted CMYK as djpeg turns it into RGB: each of C, M and Y times K, over 255,
// rounded; grey from that RGB with the library's own weights.
void CmykToBgr(const JSAMPLE* cmyk, uint8_t* bgr, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    unsigned k = cmyk[3];
    bgr[2] = static_cast<uint8_t>((2 * cmyk[0] * k + 255) / 510);
    bgr[1] = static_cast<uint8_t>((2 * cmyk[1] * k + 255) / 510);
    bgr[0] = static_cast<uint8_t>((2 * cmyk[2] * k + 255) / 510);
  }
}

void CmykToGrey(const JSAMPLE* cmyk, uint8_t* grey, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
    uint8_t bgr[3];
    CmykToBgr(cmyk, bgr, 1);
    grey[x] =
        static_cast<uint8_t>((19595u * bgr[2] + 38470u * bgr[1] + 7471u * bgr[0] + 32768u) >> 16);
  }
}

uint8_t* TargetRow(const RowTarget& target, JDIMENSION row) {
  return PictureRow(target.header, static_cast<uint32_t>(static_cast<long>(row) + target.shift));
}

}  // namespace

RowScratch MakeRowScratch(j_decompress_ptr library) {
  RowScratch scratch;
  auto common = reinterpret_cast<j_common_ptr>(library);
  JDIMENSION width = library->output_width * library->output_components;
  scratch.dropped = (*library->mem->alloc_sarray)(common, JPOOL_IMAGE, width, 1);
  if (library->out_color_space == JCS_CMYK)
    scratch.cmyk = (*library->mem->alloc_sarray)(common, JPOOL_IMAGE, library->output_width * 4, 1);
  return scratch;
}

bool ReadSomeRows(j_decompress_ptr library, const RowTarget& target, const RowScratch& scratch) {
  JDIMENSION first = library->output_scanline;
  if (first >= target.end) return false;
  if (first < target.keep) {
    jpeg_read_scanlines(library, scratch.dropped, 1);
    return true;
  }
  if (scratch.cmyk != nullptr) {
    jpeg_read_scanlines(library, scratch.cmyk, 1);
    if (target.grey)
      CmykToGrey(scratch.cmyk[0], TargetRow(target, first), library->output_width);
    else
      CmykToBgr(scratch.cmyk[0], TargetRow(target, first), library->output_width);
    return true;
  }
  JSAMPROW rows[ROWS_PER_READ];
  JDIMENSION count = std::min(ROWS_PER_READ, target.end - first);
  for (JDIMENSION i = 0; i < count; ++i) rows[i] = TargetRow(target, first + i);
  jpeg_read_scanlines(library, rows, count);
  return true;
}
