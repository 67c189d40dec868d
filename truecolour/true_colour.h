// SPDX-License-Identifier: MIT
// The true-colour view's decoder: any JPEG file that libjpeg-turbo reads becomes a packed
// device-independent bitmap in one global memory block, with exactly the pixels of djpeg -bmp:
// 24 bits (blue, green, red) for colour, 8 bits with a 256-level grey table for grey, rows bottom
// line first and padded to 4 bytes. The 1.1 decoder in decoder/ never touches the library.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/progress.h"
#include "platform/core/types.h"

// What a decode may take. A header whose picture or whose library working memory would exceed
// these is refused before anything is allocated for it.
struct TrueColourLimits {
  size_t picture_bytes = size_t{1} << 30;  // the picture's blocks
  size_t library_bytes = size_t{1} << 30;  // the library's own memory (max_memory_to_use)
  uint32_t largest_side = 65500;           // pixels each way at the chosen size
};

// How the picture is to stand: as stored (as djpeg writes it), or upright as its EXIF
// orientation says, turned by the decode, whose picture limit then counts the stored block and
// the turned one together.
enum class PictureStands { AS_STORED, UPRIGHT };

// With the automatic size, a box that the picture is to be shrunk into (as it stands upright, by
// its EXIF orientation): half size is chosen where the whole picture fits the box at half size or
// smaller, so that the half-size pixels are enough. A box of 0 x 0 leaves the automatic choice to
// the 1.1 rule (AutoSizeIsHalf).
struct FitBox {
  uint32_t width = 0, height = 0;
};

struct TrueColourPicture {
  HGLOBAL image = nullptr;  // the caller's to free; null when the decode failed
  uint32_t width = 0;       // the picture's size as stored in the file, at the chosen size
  uint32_t height = 0;
  uint32_t file_width = 0;  // the frame's size in the file
  uint32_t file_height = 0;
  bool half_size = false;   // decoded with the library's 1/2 scaling
  std::string kind;         // the file's kind for the caption: "411", "prog 411", "cmyk"...
  std::string message;      // why there is no picture: "<path>: <the library's text>\n"
  std::string warning;      // the library's first warning, for a damaged file shown anyway
  uint8_t orientation = 1;  // the EXIF orientation of the file, 1 to 8 (turned already when
                            // the picture stands upright; the sizes are then the turned ones)
};

// Whether the file's header is one that DecodeTrueColourFile decodes: a JPEG frame of a kind the
// library reads, with components that can be shown. Reads no further than the first scan.
bool TrueColourFileReadable(const char* path);

// Decodes the file at `path` in colour or grey (`grey_only`) at the size of `size_mode` (a
// SizeMode: full, half, or with the top bit set the automatic rule). `progress` (or null) is told
// of the work done, the percentage of all the library's passes, and may stop the decode.
TrueColourPicture DecodeTrueColourFile(Progress* progress, const char* path, uint8_t grey_only,
                                       uint8_t size_mode, const TrueColourLimits& limits = {},
                                       FitBox fit_box = {},
                                       PictureStands stands = PictureStands::AS_STORED);
