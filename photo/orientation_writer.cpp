// SPDX-License-Identifier: MIT
#include "photo/orientation_writer.h"

#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "photo/exif_reader.h"
#include "photo/orientation.h"
#include "photo/segments.h"

namespace {

constexpr uint8_t APP0 = 0xE0, APP1 = 0xE1;
constexpr uint16_t ORIENTATION_TAG = 0x0112;
constexpr uint16_t SHORT_TYPE = 3, LONG_TYPE = 4;
// The most contents a segment's 16-bit length allows.
constexpr size_t MOST_CONTENTS = 0xFFFF - 2;

// Numbers of the TIFF data in its own byte order ("II" little-endian, "MM" big-endian).
struct TiffBytes {
  uint8_t* data;
  size_t size;
  bool little;
  bool Has(size_t at, size_t count) const { return at <= size && count <= size - at; }
  uint32_t Read(size_t at, int count) const {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
      value |= uint32_t{data[at + (little ? i : count - 1 - i)]} << (8 * i);
    return value;
  }
  void Write(size_t at, int count, uint32_t value) const {
    for (int i = 0; i < count; ++i)
      data[at + (little ? i : count - 1 - i)] = static_cast<uint8_t>(value >> (8 * i));
  }
};

// Sets the value of IFD0's Orientation where it stands, one SHORT or LONG; false where the data
// holds no such entry (or is damaged before it), and nothing is changed.
bool SetInPlace(uint8_t* tiff, size_t size, uint8_t orientation) {
  if (size < 8 || !(std::memcmp(tiff, "II*\0", 4) == 0 || std::memcmp(tiff, "MM\0*", 4) == 0))
    return false;
  TiffBytes bytes{tiff, size, tiff[0] == 'I'};
  size_t directory = bytes.Read(4, 4);
  if (!bytes.Has(directory, 2)) return false;
  size_t count = bytes.Read(directory, 2);
  for (size_t i = 0; i < count; ++i) {
    size_t entry = directory + 2 + 12 * i;
    if (!bytes.Has(entry, 12)) return false;
    if (bytes.Read(entry, 2) != ORIENTATION_TAG) continue;
    uint32_t type = bytes.Read(entry + 2, 2), values = bytes.Read(entry + 4, 4);
    if (values != 1 || (type != SHORT_TYPE && type != LONG_TYPE)) return false;
    bytes.Write(entry + 8, type == SHORT_TYPE ? 2 : 4, orientation);
    return true;
  }
  return false;
}

// The EXIF data laid out anew by libexif with the tag set: for data that lacks it.
std::optional<std::vector<uint8_t>> WithTagAdded(const uint8_t* contents, size_t size,
                                                 uint8_t orientation) {
  std::unique_ptr<ExifData, void (*)(ExifData*)> data(
      exif_data_new_from_data(contents, static_cast<unsigned>(size)), exif_data_unref);
  if (data == nullptr) return std::nullopt;
  ExifContent* first = data->ifd[EXIF_IFD_0];
  ExifEntry* entry = exif_content_get_entry(first, EXIF_TAG_ORIENTATION);
  if (entry == nullptr) {
    entry = exif_entry_new();
    if (entry == nullptr) return std::nullopt;
    entry->tag = EXIF_TAG_ORIENTATION;
    exif_content_add_entry(first, entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_entry_unref(entry);
  }
  if (entry->format != EXIF_FORMAT_SHORT || entry->components != 1 || entry->size < 2)
    return std::nullopt;
  exif_set_short(entry->data, exif_data_get_byte_order(data.get()), orientation);
  unsigned char* saved = nullptr;
  unsigned saved_size = 0;
  exif_data_save_data(data.get(), &saved, &saved_size);
  if (saved == nullptr) return std::nullopt;
  std::vector<uint8_t> out(saved, saved + saved_size);
  std::free(saved);
  return out;
}

// The contents of a minimal APP1 segment: the mark, a big-endian TIFF header and IFD0 with the
// one entry.
std::vector<uint8_t> MinimalExif(uint8_t orientation) {
  std::vector<uint8_t> contents(EXIF_MARK, EXIF_MARK + sizeof EXIF_MARK);
  const uint8_t tiff[] = {'M',  'M',         0, 42,         0, 0, 0, 8,  // header, IFD0 at 8
                          0,    1,                                       // one entry
                          0x01, 0x12,        0, SHORT_TYPE, 0, 0, 0, 1,
                          0,    orientation, 0, 0,          0, 0, 0, 0};  // no next directory
  contents.insert(contents.end(), tiff, tiff + sizeof tiff);
  return contents;
}

// The file with the segment at `at` of `old_size` bytes in all (none: 0) replaced by an APP1
// segment of `contents`.
std::vector<uint8_t> WithSegment(const std::vector<uint8_t>& jpeg, size_t at, size_t old_size,
                                 const std::vector<uint8_t>& contents) {
  size_t length = contents.size() + 2;
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + static_cast<long>(at));
  out.insert(out.end(),
             {0xFF, APP1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)});
  out.insert(out.end(), contents.begin(), contents.end());
  out.insert(out.end(), jpeg.begin() + static_cast<long>(at + old_size), jpeg.end());
  return out;
}

}  // namespace

uint8_t OrientationOfJpeg(const std::vector<uint8_t>& jpeg) {
  ExifSegment exif = ExifSegmentOf(jpeg.data(), jpeg.size());
  uint8_t stored = ExifOrientation(exif.contents, exif.size);
  return stored == 0 ? 1 : stored;
}

std::optional<std::vector<uint8_t>> WithOrientation(const std::vector<uint8_t>& jpeg,
                                                    uint8_t orientation) {
  HeaderWalk walk = WalkHeader(jpeg.data(), jpeg.size());
  if (!walk.reached_scan) return std::nullopt;
  // After the start of image and any JFIF segments, which must come first.
  size_t insert_at = 2;
  for (const Segment& segment : walk.segments) {
    if (segment.marker == APP0 && segment.at == insert_at)
      insert_at = segment.contents + segment.size;
    if (segment.marker != APP1 || !IsExifSegment(jpeg.data() + segment.contents, segment.size))
      continue;
    std::vector<uint8_t> out = jpeg;
    size_t tiff = segment.contents + sizeof EXIF_MARK;
    if (SetInPlace(out.data() + tiff, segment.size - sizeof EXIF_MARK, orientation)) return out;
    std::optional<std::vector<uint8_t>> data =
        WithTagAdded(jpeg.data() + segment.contents, segment.size, orientation);
    if (!data || data->size() > MOST_CONTENTS) return std::nullopt;
    return WithSegment(jpeg, segment.at, segment.contents + segment.size - segment.at, *data);
  }
  return WithSegment(jpeg, insert_at, 0, MinimalExif(orientation));
}
