// SPDX-License-Identifier: MIT
#include "photo/orientation.h"

#include <cstring>

#include "photo/exif_reader.h"
#include "photo/picture_block.h"
#include "platform/core/memory.h"

namespace {

struct Point {
  int64_t x, y;
};

// The stored pixel that shows at (x, y) of the turned picture, for a stored picture of
// `width` x `height`.
Point StoredPixel(uint8_t orientation, int64_t x, int64_t y, int64_t width, int64_t height) {
  switch (orientation) {
    case 2:
      return {width - 1 - x, y};
    case 3:
      return {width - 1 - x, height - 1 - y};
    case 4:
      return {x, height - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {y, height - 1 - x};
    case 7:
      return {width - 1 - y, height - 1 - x};
    case 8:
      return {width - 1 - y, x};
    default:
      return {x, y};
  }
}

// Whether orientations 5 to 8 stand the picture across (width and height exchanged).
bool Across(uint8_t orientation) {
  return orientation >= 5 && orientation <= 8;
}

}  // namespace

uint8_t ThenOrientation(uint8_t first, uint8_t then) {
  // The one orientation whose stored pixels are those of `first` then `then`, found on a
  // picture whose sides differ, so that no two orientations agree on it.
  constexpr int64_t WIDTH = 2, HEIGHT = 3;
  if (first < 1 || first > 8) first = 1;
  if (then < 1 || then > 8) then = 1;
  int64_t width = Across(first) ? HEIGHT : WIDTH, height = Across(first) ? WIDTH : HEIGHT;
  int64_t shown_width = Across(then) ? height : width, shown_height = Across(then) ? width : height;
  for (uint8_t both = 1; both <= 8; ++both) {
    bool same = true;
    for (int64_t y = 0; y < shown_height && same; ++y)
      for (int64_t x = 0; x < shown_width && same; ++x) {
        Point between = StoredPixel(then, x, y, width, height);
        Point stored = StoredPixel(first, between.x, between.y, WIDTH, HEIGHT);
        Point direct = StoredPixel(both, x, y, WIDTH, HEIGHT);
        same = stored.x == direct.x && stored.y == direct.y;
      }
    if (same) return both;
  }
  return 1;
}

HGLOBAL OrientPicture(HGLOBAL picture, uint8_t orientation) {
  auto* stored = static_cast<BITMAPINFOHEADER*>(GlobalLock(picture));
  int64_t width = stored->biWidth, height = stored->biHeight;
  bool indexed = stored->biBitCount == 8;
  bool exchanged = orientation >= 5 && orientation <= 8;
  int64_t shown_width = exchanged ? height : width, shown_height = exchanged ? width : height;
  // The same header and colour table (a grey ramp, or the 1.1 view's palette), with the size
  // turned.
  BITMAPINFOHEADER header = *stored;
  header.biWidth = static_cast<int32_t>(shown_width);
  header.biHeight = static_cast<int32_t>(shown_height);
  header.biSizeImage =
      DibRowBytes(header.biWidth, header.biBitCount) * static_cast<uint32_t>(shown_height);
  uint32_t pixels = DibPixelsOffset(header);
  size_t bytes = pixels + size_t{header.biSizeImage};
  HGLOBAL turned = GlobalAlloc(PictureBlockFlags(bytes), bytes);
  if (turned == nullptr) {
    GlobalUnlock(picture);
    return nullptr;
  }
  auto* shown = static_cast<BITMAPINFOHEADER*>(GlobalLock(turned));
  *shown = header;
  std::memcpy(shown + 1, stored + 1, pixels - sizeof header);
  int pixel_bytes = indexed ? 1 : 3;
  int64_t stride = DibRowBytes(stored->biWidth, stored->biBitCount);
  for (int64_t y = 0; y < shown_height; ++y) {
    // Along a shown row the stored position moves by a fixed step; rows are stored bottom-up.
    Point first = StoredPixel(orientation, 0, y, width, height);
    Point second = StoredPixel(orientation, 1, y, width, height);
    const uint8_t* origin =
        PictureRow(stored, static_cast<uint32_t>(first.y)) + first.x * pixel_bytes;
    int64_t step = (second.x - first.x) * pixel_bytes - (second.y - first.y) * stride;
    uint8_t* target = PictureRow(shown, static_cast<uint32_t>(y));
    if (indexed) {
      for (int64_t x = 0; x < shown_width; ++x) target[x] = origin[x * step];
    } else {
      for (int64_t x = 0; x < shown_width; ++x, target += 3) {
        const uint8_t* source = origin + x * step;
        target[0] = source[0];
        target[1] = source[1];
        target[2] = source[2];
      }
    }
  }
  GlobalUnlock(turned);
  GlobalUnlock(picture);
  return turned;
}

uint8_t ExifOrientation(const uint8_t* segment, size_t size) {
  std::optional<unsigned> value =
      ExifReader(segment, size).Whole(EXIF_IFD_0, EXIF_TAG_ORIENTATION, ExifReader::Values::ONE);
  return value && *value >= 1 && *value <= 8 ? static_cast<uint8_t>(*value) : 0;
}
