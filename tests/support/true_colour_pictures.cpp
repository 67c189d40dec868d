#include "tests/support/true_colour_pictures.h"

#include "platform/core/bitmap.h"
#include "platform/core/file.h"
#include "platform/core/memory.h"

TrueColourImage::~TrueColourImage() {
  if (picture_.image != nullptr) GlobalFree(picture_.image);
}

const uint8_t* TrueColourImage::Bytes() const {
  auto* bytes = static_cast<const uint8_t*>(GlobalLock(picture_.image));
  GlobalUnlock(picture_.image);
  return bytes;
}

int TrueColourImage::width() const {
  return reinterpret_cast<const BITMAPINFOHEADER*>(Bytes())->biWidth;
}
int TrueColourImage::height() const {
  return reinterpret_cast<const BITMAPINFOHEADER*>(Bytes())->biHeight;
}
int TrueColourImage::bit_count() const {
  return reinterpret_cast<const BITMAPINFOHEADER*>(Bytes())->biBitCount;
}

std::array<uint8_t, 3> TrueColourImage::Rgb(int x, int y) const {
  const auto& header = *reinterpret_cast<const BITMAPINFOHEADER*>(Bytes());
  size_t row = static_cast<size_t>(header.biHeight - 1 - y);
  const uint8_t* pixel = Bytes() + DibPixelsOffset(header) +
                         row * DibRowBytes(header.biWidth, header.biBitCount) +
                         static_cast<size_t>(x) * header.biBitCount / 8;
  if (header.biBitCount == 8) return {pixel[0], pixel[0], pixel[0]};
  return {pixel[2], pixel[1], pixel[0]};
}

TrueColourImage DecodeTrueColourBytes(const ::Bytes& bytes, uint8_t grey_only, uint8_t size_mode,
                                      const TrueColourLimits& limits, const char* path) {
  RegisterMemoryFile(path, bytes.data(), bytes.size());
  TrueColourPicture picture = DecodeTrueColourFile(nullptr, path, grey_only, size_mode, limits);
  ForgetMemoryFile(path);
  return TrueColourImage(std::move(picture));
}

TrueColourImage DecodeTrueColourPath(const std::string& path, uint8_t grey_only,
                                     uint8_t size_mode) {
  return TrueColourImage(DecodeTrueColourFile(nullptr, path.c_str(), grey_only, size_mode));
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
  Put(&bytes, value, 2, big_endian);  // a short value fills the first two bytes of four
  Put(&bytes, 0, 2, big_endian);
  Put(&bytes, 0, 4, big_endian);  // no next directory
  return bytes;
}

Bytes WithApp1(const Bytes& jpeg, const Bytes& contents) {
  Bytes file(jpeg.begin(), jpeg.begin() + 2);
  size_t length = contents.size() + 2;
  file.insert(file.end(),
              {0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
  file.insert(file.end(), contents.begin(), contents.end());
  file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
  return file;
}
