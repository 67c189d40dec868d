// SPDX-License-Identifier: MIT
// Reading one tag of EXIF data, which is a TIFF file: a byte-order mark ("II" little-endian or
// "MM" big-endian), the number 42, the offset of the first image directory, and there a count of
// 12-byte entries (tag, type, count, value). Every offset is checked against the data's end.
#include "truecolour/exif.h"

#include <cstring>

namespace {

constexpr uint8_t EXIF_MARK[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr uint16_t TIFF_MAGIC = 42;
constexpr uint16_t ORIENTATION_TAG = 0x0112;
constexpr uint16_t SHORT_TYPE = 3;
constexpr uint16_t LONG_TYPE = 4;  // some cameras write the Orientation so
constexpr size_t ENTRY_BYTES = 12;

struct Tiff {
  const uint8_t* bytes;
  size_t size;
  bool big_endian;

  bool Has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
  uint16_t Short(size_t offset) const {
    uint16_t a = bytes[offset], b = bytes[offset + 1];
    return static_cast<uint16_t>(big_endian ? a << 8 | b : b << 8 | a);
  }
  uint32_t Long(size_t offset) const {
    uint32_t high = Short(offset), low = Short(offset + 2);
    return big_endian ? high << 16 | low : low << 16 | high;
  }
};

}  // namespace

uint8_t ExifOrientation(const uint8_t* segment, size_t size) {
  if (segment == nullptr || size < sizeof EXIF_MARK ||
      std::memcmp(segment, EXIF_MARK, sizeof EXIF_MARK) != 0)
    return 0;
  Tiff tiff{segment + sizeof EXIF_MARK, size - sizeof EXIF_MARK, false};
  if (!tiff.Has(0, 8)) return 0;
  if (tiff.bytes[0] == 'M' && tiff.bytes[1] == 'M') {
    tiff.big_endian = true;
  } else if (tiff.bytes[0] != 'I' || tiff.bytes[1] != 'I') {
    return 0;
  }
  if (tiff.Short(2) != TIFF_MAGIC) return 0;
  size_t directory = tiff.Long(4);
  if (!tiff.Has(directory, 2)) return 0;
  size_t entries = tiff.Short(directory);
  for (size_t i = 0; i < entries; ++i) {
    size_t entry = directory + 2 + i * ENTRY_BYTES;
    if (!tiff.Has(entry, ENTRY_BYTES)) return 0;
    if (tiff.Short(entry) != ORIENTATION_TAG) continue;
    uint16_t type = tiff.Short(entry + 2);
    if ((type != SHORT_TYPE && type != LONG_TYPE) || tiff.Long(entry + 4) != 1) return 0;
    // One value, held in the entry's own four bytes.
    uint32_t value = type == SHORT_TYPE ? tiff.Short(entry + 8) : tiff.Long(entry + 8);
    return value >= 1 && value <= 8 ? static_cast<uint8_t>(value) : 0;
  }
  return 0;
}
