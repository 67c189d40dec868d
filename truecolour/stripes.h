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

// How the calling thread follows the stripes: with `show` given, it decodes none itself but
// calls show(context, step) every few milliseconds with the share of the rows done (in 1/1024),
// so that a window is served meanwhile; show returns false to stop the decode.
struct StripeProgress {
  bool (*show)(void* context, int step) = nullptr;
  void* context = nullptr;
};

enum class StripesEnd {
  DECODED,      // the picture is in the block
  NOT_STRIPED,  // not worth stripes, or not a file for them, or a stripe met a warning or an
                // error: the block's rows are undefined, and the caller decodes on one thread
  STOPPED,      // show asked to stop
};

// Decodes the picture whose file is `bytes` (read by `library` up to its first scan's header)
// into the locked picture block in stripes on up to `threads` threads.
StripesEnd DecodeInStripes(const jpeg_decompress_struct& library, const std::vector<uint8_t>& bytes,
                           const StripeOutput& output, int threads, BITMAPINFOHEADER* header,
                           const StripeProgress& progress = {});
