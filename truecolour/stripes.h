// SPDX-License-Identifier: MIT
// A sequential Huffman picture of one interleaved scan decoded as horizontal stripes on several
// threads, each through a decompressor of its own, with exactly the pixels of the whole
// picture's decode.
//
// With restart markers, a stripe's stream is the file's headers with the frame's height cut to
// the stripe's rows, then the entropy-coded data from the restart interval that starts its first
// row of MCUs, its markers renumbered from RST0, and an end-of-image marker. Smooth chroma
// upsampling reads a row of chroma above and below each row, so each stripe decodes a row of MCUs
// more above and below its own and drops them. Without restart markers a stripe's stream is made
// the same way from its first row's entry point (entry_points.h): the data from that row's bit
// on, its first DC differences written again from zero. Where no entry points are found, each
// stripe reads the whole file, the library skipping the rows above its own (jpeg_skip_scanlines
// decodes only their entropy-coded data), so that the last stripe's entropy decoding of the whole
// picture bounds the gain.
//
// The restart markers must all stand where they should; a stripe that meets any warning or
// error makes the caller decode the picture again on one thread, which then gives the library's
// own outcome.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/file.h"
#include "truecolour/library.h"

// How the calling thread follows the stripes: with `show` given, it decodes none itself but
// calls show(context, step) every few milliseconds with the share of the rows done (in 1/1024),
// so that a window is served, or the command line's progress shown, meanwhile; show returns
// false to stop the decode. Without it, the calling thread decodes stripes too.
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

// Decodes the picture of `file` (read by `library` up to its first scan's header, its output
// colours and scale chosen, which each stripe's decompressor takes too) into the locked picture
// block, grey or not, in stripes on up to `threads` threads. The stripes read the file
// themselves, at once (see ReadInputFileAt); for streams of their own it is read whole first.
StripesEnd DecodeInStripes(const jpeg_decompress_struct& library, const InputFile* file, bool grey,
                           int threads, BITMAPINFOHEADER* header,
                           const StripeProgress& progress = {});
