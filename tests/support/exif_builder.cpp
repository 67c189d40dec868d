// SPDX-License-Identifier: MIT
#include "tests/support/exif_builder.h"

#include <algorithm>

namespace {

// Gathers entries per directory in fields_ and turns them into bytes only in Segment, so entries
// can be added in any order and one builder can yield several variants. Text, Short and Rationals
// encode their values and pass them to Entry, which stores them unchecked. Segment lays out copies
// of the lists, the first directory before the others, so the pointer entries already have a place
// when the offsets of the later directories become known.
constexpr uint16_t EXIF_POINTER = 0x8769, GPS_POINTER = 0x8825;
constexpr size_t ENTRY = 12;

// Overwrites in place, low byte first, so `bytes` must already reach at + size: 0x8769 in two
// bytes becomes 69 87.
void Put(Bytes* bytes, size_t at, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

Bytes Little(uint32_t value, int size) {
  Bytes bytes(size);
  Put(&bytes, 0, value, size);
  return bytes;
}

}  // namespace

ExifBuilder& ExifBuilder::Entry(ExifDirectory directory, uint16_t tag, uint16_t type,
                                uint32_t count, Bytes value) {
  fields_[static_cast<int>(directory)].push_back({tag, type, count, std::move(value)});
  return *this;
}

// The count includes the closing zero: "abc" is stored as four bytes with count 4.
ExifBuilder& ExifBuilder::Text(ExifDirectory directory, uint16_t tag, const std::string& text) {
  Bytes value(text.begin(), text.end());
  value.push_back(0);
  return Entry(directory, tag, 2, static_cast<uint32_t>(value.size()), value);
}

ExifBuilder& ExifBuilder::Short(ExifDirectory directory, uint16_t tag, uint16_t value) {
  return Entry(directory, tag, 3, 1, Little(value, 2));
}

ExifBuilder& ExifBuilder::Rationals(ExifDirectory directory, uint16_t tag,
                                    const std::vector<std::pair<uint32_t, uint32_t>>& values) {
  Bytes bytes;
  for (auto [numerator, denominator] : values) {
    Bytes n = Little(numerator, 4), d = Little(denominator, 4);
    bytes.insert(bytes.end(), n.begin(), n.end());
    bytes.insert(bytes.end(), d.begin(), d.end());
  }
  return Entry(directory, tag, 5, static_cast<uint32_t>(values.size()), bytes);
}

ExifBuilder ExifBuilder::Without(ExifDirectory directory, uint16_t tag) const {
  ExifBuilder copy = *this;
  std::erase_if(copy.fields_[static_cast<int>(directory)],
                [tag](const Field& field) { return field.tag == tag; });
  return copy;
}

Bytes ExifBuilder::Segment() const {
  // The directories in turn after the header, each followed by the values too long for their
  // entries; the first directory points to the other two where they have entries.
  std::vector<Field> directories[3] = {fields_[0], fields_[1], fields_[2]};
  const uint16_t pointer_tags[3] = {0, EXIF_POINTER, GPS_POINTER};
  // Added before the layout because they count towards the first directory's size; the zero value
  // is overwritten once the target's offset is known.
  for (int d = 1; d < 3; ++d)
    if (!directories[d].empty()) directories[0].push_back({pointer_tags[d], 4, 1, Little(0, 4)});
  Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  size_t pointer_entry[3] = {0, 0, 0};
  for (int d = 0; d < 3; ++d) {
    std::vector<Field>& fields = directories[d];
    // The first directory is written even when empty, since the header's offset 8 points to it.
    if (fields.empty() && d > 0) continue;
    // TIFF wants ascending tags. The sort is not stable, so entries that share a tag may come out
    // in either order.
    std::sort(fields.begin(), fields.end(),
              [](const Field& a, const Field& b) { return a.tag < b.tag; });
    size_t start = tiff.size();
    if (d > 0) Put(&tiff, pointer_entry[d] + 8, static_cast<uint32_t>(start), 4);
    // A 2-byte count, the entries, and a 4-byte next-directory offset left at zero: two entries
    // from offset 8 put the values at 38.
    size_t values = start + 2 + fields.size() * ENTRY + 4;
    tiff.resize(values, 0);
    Put(&tiff, start, static_cast<uint32_t>(fields.size()), 2);
    for (size_t i = 0; i < fields.size(); ++i) {
      const Field& field = fields[i];
      size_t entry = start + 2 + i * ENTRY;
      Put(&tiff, entry, field.tag, 2);
      Put(&tiff, entry + 2, field.type, 2);
      Put(&tiff, entry + 4, field.count, 4);
      for (int p = 1; p < 3; ++p)
        if (d == 0 && field.tag == pointer_tags[p]) pointer_entry[p] = entry;
      // Up to four bytes sit in the entry itself, zero-filled on the right; longer values go to
      // the end and the entry holds their offset.
      if (field.value.size() <= 4) {
        std::copy(field.value.begin(), field.value.end(), tiff.begin() + entry + 8);
      } else {
        Put(&tiff, entry + 8, static_cast<uint32_t>(tiff.size()), 4);
        tiff.insert(tiff.end(), field.value.begin(), field.value.end());
        // Keeps the next value or directory at an even offset.
        if (tiff.size() % 2) tiff.push_back(0);
      }
    }
  }
  // Offsets count from the TIFF header, so the mark goes in front only after the layout is done.
  static const uint8_t MARK[] = {'E', 'x', 'i', 'f', 0, 0};
  Bytes segment(sizeof MARK + tiff.size());
  std::copy(std::begin(MARK), std::end(MARK), segment.begin());
  std::copy(tiff.begin(), tiff.end(), segment.begin() + sizeof MARK);
  return segment;
}
