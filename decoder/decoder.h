// SPDX-License-Identifier: MIT
// The decoder's public face, for the shell and the command line: a baseline JPEG file becomes
// an OutputImage (output/output_image.h), or a message.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/types.h"

// Output size asked of a decode; any value with the top bit set asks for the automatic choice.
enum SizeMode : uint8_t { SIZE_FULL = 0, SIZE_HALF = 1, SIZE_AUTO = 255 };

constexpr bool IsAutomaticSize(uint8_t size_mode) {
  return (size_mode & 0x80) != 0;
}

// The automatic choice, for this decoder and the true-colour one alike: half size for frames
// wider than 1100 or higher than 900 pixels.
inline bool AutoSizeIsHalf(uint32_t frame_width, uint32_t frame_height) {
  return frame_width > 1100 || frame_height > 900;
}

// Classification of a frame by its component count and block counts.
enum ColourLayout : uint8_t {
  LAYOUT_Y = 0,
  LAYOUT_422 = 1,
  LAYOUT_411 = 2,
  LAYOUT_444 = 3,
  LAYOUT_NONE = 0xFF,
};

// Caption names of the first four layouts, three characters each.
extern const char LAYOUT_NAMES[4][4];

struct DecodeOptions {
  uint8_t grey_only;  // 1: grey output even from a colour frame
  uint8_t size_mode;  // a SizeMode
};

// What a decode made, for the caption: the picture's size in output pixels (halved at half
// size), its layout (LAYOUT_Y to LAYOUT_444) and whether it is shown at half size (1) or full
// size (0).
struct DecodedPicture {
  uint16_t width, height;
  uint8_t layout;
  uint8_t half_size;
};

// Decodes the file at `path`. Returns the image's handle, which the caller then owns and frees
// with GlobalFree, and fills `picture` if it is given; or returns null with the message in
// ErrorText. `window` is passed to ProgressPump.
HGLOBAL DecodeJpegFile(HWND window, const char* path, uint8_t grey_only, uint8_t size_mode,
                       DecodedPicture* picture = nullptr);

// The latest message, whole; kept until another decode's failure replaces it.
extern std::string ErrorText;

// The messages for a file that cannot be opened and for a file with no picture, each taking the
// file's path; the true-colour view gives them in the same words.
inline constexpr char CANNOT_OPEN_MESSAGE[] = "Can't open %s...\n";
inline constexpr char NO_PICTURE_MESSAGE[] = "%s has no picture...\n";

// The threads that decode one picture: 1 is the sequential decoder; more give the same picture
// and messages (decoder/decode_threads.h). 0 goes back to the default: KESTRIX_THREADS, or the
// machine's online cores, at most 16.
void SetDecodeThreads(int threads);
// A thread count from its text: a whole number from 1 to 64, else 0.
int ParseThreadCount(const char* text);
