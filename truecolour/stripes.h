// SPDX-License-Identifier: MIT
// A picture with restart markers decoded as horizontal stripes on the worker threads, each
// through a decompressor of its own, with exactly the pixels of the whole picture's decode.
//
// A stripe's stream is the file's headers with the frame's height cut to the stripe's rows, then
// the entropy-coded data from the restart interval that starts its first row of MCUs, its
// markers renumbered from RST0, and an end-of-image marker. Smooth chroma upsampling reads a row
// of chroma above and below each row, so each stripe decodes a row of MCUs more above and below
// its own and drops them. Only sequential Huffman files of one interleaved scan qualify, whose
// restart markers all stand where they should; a stripe that meets any warning or error makes
// the caller decode the picture again on one thread, which then gives the library's own outcome.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/bitmap.h"
#include "truecolour/library.h"

// What a stripe's decompressor is set to, as the whole picture's was.
struct StripeOutput {
  J_COLOR_SPACE colour_space;
  unsigned scale_denom;  // 1 or 2
  bool grey;             // the picture is grey (CMYK rows are turned into grey)
};

// Decodes the picture whose file is `bytes` (read by `library` up to its first scan's header)
// into the locked picture block in stripes on up to `threads` threads. False when the file does
// not qualify, or is not worth stripes, or a stripe met a warning or an error: the block's rows
// are then undefined, and the caller decodes the picture on one thread.
bool DecodeInStripes(const jpeg_decompress_struct& library, const std::vector<uint8_t>& bytes,
                     const StripeOutput& output, int threads, BITMAPINFOHEADER* header);
