// SPDX-License-Identifier: MIT
// The decoder's public face, for the shell and the command line: a baseline JPEG file becomes
// an OutputImage (output/output_image.h), or a message.
#pragma once

#include <cstdint>
#include <string>

#include "output/colour_layout.h"
#include "output/size_rule.h"
#include "platform/core/progress.h"
#include "platform/core/types.h"

// What a decode made, for the caption: the picture's size in output pixels (halved at half
// size), its layout (LAYOUT_Y to LAYOUT_444) and whether it is shown at half size (1) or full
// size (0).
struct DecodedPicture {
  uint16_t width, height;
  uint8_t layout;
  uint8_t half_size;
};

// Decodes the file at `path`, in grey when `grey_only` says so, at the size of `size_mode` (a
// SizeMode). Each call has a record of its own, so that decodes of several files may run at once
// on several threads. `progress` (or null) is told of the work done and may stop the decode.
// Returns the image's handle, which the caller then owns and frees with GlobalFree, and fills
// `picture` if it is given; or returns null with the decoder's message in `*message`, if it is
// given.
HGLOBAL DecodeJpegFile(const char* path, uint8_t grey_only, uint8_t size_mode, Progress* progress,
                       DecodedPicture* picture, std::string* message);

// The messages for a file that cannot be opened and for a file with no picture, each taking the
// file's path; the true-colour view gives them in the same words.
inline constexpr char CANNOT_OPEN_MESSAGE[] = "Can't open %s...\n";
inline constexpr char NO_PICTURE_MESSAGE[] = "%s has no picture...\n";

// The threads that decode one picture: 1 is the sequential decoder; more give the same picture
// and messages (decoder/decode_threads.h). 0 goes back to the default: KESTRIX_THREADS, or the
// machine's online cores, at most 16.
void SetDecodeThreads(int threads);
// The count for the next decode: what SetDecodeThreads was given, else the default. The
// true-colour decoder's stripes take the same count.
int DecodeThreads();
// A thread count from its text: a whole number from 1 to 64, else 0.
int ParseThreadCount(const char* text);
