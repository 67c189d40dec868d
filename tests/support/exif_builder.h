// SPDX-License-Identifier: MIT
// EXIF data for the tests: an APP1 segment's contents ("Exif\0\0" and a little-endian TIFF file)
// with a first directory and, where they have entries, the EXIF and the GPS directories it
// points to. Each entry's value is given as its bytes, whatever its declared type and count, so
// that damaged entries can be made as easily as sound ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/jpeg_writer.h"

enum class ExifDirectory { FIRST, EXIF, GPS };

class ExifBuilder {
 public:
  // EXIF's types: 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL.
  ExifBuilder& Entry(ExifDirectory directory, uint16_t tag, uint16_t type, uint32_t count,
                     Bytes value);
  ExifBuilder& Text(ExifDirectory directory, uint16_t tag, const std::string& text);
  ExifBuilder& Short(ExifDirectory directory, uint16_t tag, uint16_t value);
  ExifBuilder& Rationals(ExifDirectory directory, uint16_t tag,
                         const std::vector<std::pair<uint32_t, uint32_t>>& values);
  // The same data without the entries of this tag in this directory.
  ExifBuilder Without(ExifDirectory directory, uint16_t tag) const;
  Bytes Segment() const;

 private:
  struct Field {
    uint16_t tag, type;
    uint32_t count;
    Bytes value;
  };
  std::vector<Field> fields_[3];
};
