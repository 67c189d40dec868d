// SPDX-License-Identifier: MIT
#include "tests/support/true_colour_pictures.h"

#include <algorithm>

#include "platform/core/bitmap.h"
#include "platform/core/file.h"
#include "platform/core/memory.h"
#include "tests/support/recorded_progress.h"

TrueColourImage::~TrueColourImage() {
  if (picture_.image != nullptr) GlobalFree(picture_.image);
}

const uint8_t* TrueColourImage::Bytes() const {
  auto* bytes = static_cast<const uint8_t*>(GlobalLock(picture_.image));
  GlobalUnlock(picture_.image);
  return bytes;
}

const BITMAPINFOHEADER& TrueColourImage::header() const {
  return *reinterpret_cast<const BITMAPINFOHEADER*>(Bytes());
}

std::array<uint8_t, 3> TrueColourImage::Rgb(int x, int y) const {
  const BITMAPINFOHEADER& header = this->header();
  size_t row = static_cast<size_t>(header.biHeight - 1 - y);
  const uint8_t* pixel = Bytes() + DibPixelsOffset(header) +
                         row * DibRowBytes(header.biWidth, header.biBitCount) +
                         static_cast<size_t>(x) * header.biBitCount / 8;
  if (header.biBitCount == 8) return {pixel[0], pixel[0], pixel[0]};
  return {pixel[2], pixel[1], pixel[0]};
}

TrueColourImage DecodeTrueColourBytes(const ::Bytes& bytes, uint8_t grey_only, uint8_t size_mode,
                                      const TrueColourLimits& limits, const char* path,
                                      PictureStands stands) {
  RegisterMemoryFile(path, bytes.data(), bytes.size());
  TrueColourPicture picture =
      DecodeTrueColourFile(RecordingProgress(), path, grey_only, size_mode, limits, {}, stands);
  ForgetMemoryFile(path);
  return TrueColourImage(std::move(picture));
}

TrueColourImage DecodeTrueColourPath(const std::string& path, uint8_t grey_only,
                                     uint8_t size_mode) {
  return TrueColourImage(
      DecodeTrueColourFile(RecordingProgress(), path.c_str(), grey_only, size_mode));
}

namespace {

void Put(Bytes* bytes, uint32_t value, int size, bool big_endian) {
  for (int i = 0; i < size; ++i) {
    int shift = big_endian ? 8 * (size - 1 - i) : 8 * i;
    bytes->push_back(static_cast<uint8_t>(value >> shift));
  }
}

}  // namespace

Bytes ExifSegment(uint16_t tag, uint16_t type, uint32_t count, uint16_t value, bool big_endian) {
  Bytes bytes = {'E', 'x', 'i', 'f', 0, 0};
  bytes.push_back(big_endian ? 'M' : 'I');
  bytes.push_back(big_endian ? 'M' : 'I');
  Put(&bytes, 42, 2, big_endian);
  Put(&bytes, 8, 4, big_endian);  // the first directory right after this header
  Put(&bytes, 1, 2, big_endian);  // one entry
  Put(&bytes, tag, 2, big_endian);
  Put(&bytes, type, 2, big_endian);
  Put(&bytes, count, 4, big_endian);
  if (type == 4) {
    Put(&bytes, value, 4, big_endian);  // a long value fills the four bytes
  } else {
    Put(&bytes, value, 2, big_endian);  // a short value fills the first two bytes of four
    Put(&bytes, 0, 2, big_endian);
  }
  Put(&bytes, 0, 4, big_endian);  // no next directory
  return bytes;
}

Bytes WithApp1(const Bytes& jpeg, const Bytes& contents) {
  return JpegWriter()
      .Raw(Bytes(jpeg.begin(), jpeg.begin() + 2))
      .Segment(0xE1, contents)
      .Raw(Bytes(jpeg.begin() + 2, jpeg.end()))
      .bytes();
}

Bytes WithFrameSize(Bytes jpeg, uint16_t width, uint16_t height) {
  for (size_t i = 2; i + 9 < jpeg.size();) {
    uint8_t code = jpeg[i + 1];
    bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
    if (frame) {
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(height);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(width);
      return jpeg;
    }
    i += 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
  }
  return {};
}

const ExifTurn EXIF_TURNS[8] = {
    {1, false, {0, 0}, {1, 0}, {0, 1}},  // as stored
    {2, false, {1, 0}, {0, 0}, {1, 1}},  // mirrored left to right
    {3, false, {1, 1}, {0, 1}, {1, 0}},  // turned half round
    {4, false, {0, 1}, {1, 1}, {0, 0}},  // mirrored top to bottom
    {5, true, {0, 0}, {0, 1}, {1, 0}},   // mirrored about the top-left diagonal
    {6, true, {1, 0}, {1, 1}, {0, 0}},   // a quarter clockwise
    {7, true, {1, 1}, {1, 0}, {0, 1}},   // mirrored about the other diagonal
    {8, true, {0, 1}, {0, 0}, {1, 1}},   // a quarter anticlockwise
};

Position TurnedPosition(const ExifTurn& turn, int x, int y, int width, int height) {
  int last[2] = {(turn.exchanged ? height : width) - 1, (turn.exchanged ? width : height) - 1};
  Position position{};
  int* axes[2] = {&position.x, &position.y};
  for (int a = 0; a < 2; ++a) {
    // Linear along the stored rows and columns, from the three corners.
    *axes[a] = turn.top_left[a] * last[a] +
               x * (turn.top_right[a] - turn.top_left[a]) * last[a] / std::max(width - 1, 1) +
               y * (turn.bottom_left[a] - turn.top_left[a]) * last[a] / std::max(height - 1, 1);
  }
  return position;
}
