// SPDX-License-Identifier: MIT
// True-colour pictures for the tests: decoding bytes through the true-colour decoder, reading
// its pixels, and JPEG files with an EXIF orientation.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/core/bitmap.h"
#include "tests/support/jpeg_writer.h"
#include "truecolour/true_colour.h"

// Owns a true-colour picture's block and frees it.
class TrueColourImage {
 public:
  explicit TrueColourImage(TrueColourPicture picture) : picture_(std::move(picture)) {}
  TrueColourImage(TrueColourImage&& other) noexcept : picture_(std::move(other.picture_)) {
    other.picture_.image = nullptr;
  }
  TrueColourImage& operator=(TrueColourImage&&) = delete;
  ~TrueColourImage();

  const TrueColourPicture& picture() const { return picture_; }
  bool ok() const { return picture_.image != nullptr; }
  const BITMAPINFOHEADER& header() const;
  int width() const { return header().biWidth; }
  int height() const { return header().biHeight; }
  int bit_count() const { return header().biBitCount; }
  // Red, green and blue of column x, row y counted from the top (three times the level in grey).
  std::array<uint8_t, 3> Rgb(int x, int y) const;

 private:
  const uint8_t* Bytes() const;
  TrueColourPicture picture_;
};

// Decodes the bytes as the file `path`, through the platform's memory files.
TrueColourImage DecodeTrueColourBytes(const Bytes& bytes, uint8_t grey_only = 0,
                                      uint8_t size_mode = 0, const TrueColourLimits& limits = {},
                                      const char* path = "test.jpg",
                                      PictureStands stands = PictureStands::AS_STORED);
TrueColourImage DecodeTrueColourPath(const std::string& path, uint8_t grey_only = 0,
                                     uint8_t size_mode = 0);

// The contents of an APP1 segment with EXIF data whose first directory holds the one entry
// (tag, type, count, value), in little- or big-endian order.
Bytes ExifSegment(uint16_t tag, uint16_t type, uint32_t count, uint16_t value, bool big_endian);
inline Bytes ExifOrientationSegment(uint16_t orientation, bool big_endian = false) {
  return ExifSegment(0x0112, 3, 1, orientation, big_endian);
}
// The JPEG file with an APP1 segment of these contents right after its SOI.
Bytes WithApp1(const Bytes& jpeg, const Bytes& contents);
// The file with the width and height of its frame header (any SOFn) replaced.
Bytes WithFrameSize(Bytes jpeg, uint16_t width, uint16_t height);

// What each EXIF orientation does to a picture, told by where the stored picture's top-left,
// top-right and bottom-left corners stand in the turned one (0 or 1 each way: the first or the
// last column or row), and whether its sides are exchanged.
struct ExifTurn {
  uint8_t orientation;
  bool exchanged;
  int top_left[2], top_right[2], bottom_left[2];
};
extern const ExifTurn EXIF_TURNS[8];

struct Position {
  int x, y;
};
// Where the stored pixel (x, y) of a `width` x `height` picture stands in the turned picture.
Position TurnedPosition(const ExifTurn& turn, int x, int y, int width, int height);
