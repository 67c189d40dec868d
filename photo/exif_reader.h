// SPDX-License-Identifier: MIT
// The one reader of EXIF data, through libexif: the data of an APP1 segment loaded as it is in
// the file, and its values read only once their format and size are checked, so that damaged
// data gives what is sound in it and nothing else. The photo details and the orientation both
// read through it.
#pragma once

#include <libexif/exif-data.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// What the contents of an APP1 segment with EXIF data begin with.
inline constexpr uint8_t EXIF_MARK[] = {'E', 'x', 'i', 'f', 0, 0};

// Whether an APP1 segment's contents begin with the EXIF mark.
bool IsExifSegment(const uint8_t* contents, size_t size);

// Where the contents of the first APP1 segment with EXIF data lie among the segments before the
// first scan of `bytes` (a file, or its head); empty where there is none.
struct ExifSegment {
  const uint8_t* contents = nullptr;
  size_t size = 0;
};
ExifSegment ExifSegmentOf(const uint8_t* bytes, size_t size);

class ExifReader {
 public:
  // Loads the contents of an APP1 segment; a segment without the EXIF mark, or whose data
  // libexif cannot take, gives a reader that finds nothing.
  ExifReader(const uint8_t* segment, size_t size);

  // The entry, if it holds at least `count` values of `format` within its bytes.
  const ExifEntry* Checked(ExifIfd ifd, ExifTag tag, ExifFormat format, unsigned count) const;
  // Text up to its first NUL, within the entry's bytes, control characters and the blanks at
  // either end left out; none when nothing is left.
  std::optional<std::string> Text(ExifIfd ifd, ExifTag tag) const;
  // The `index`th rational, if it has a denominator.
  std::optional<double> Rational(ExifIfd ifd, ExifTag tag, unsigned index = 0) const;
  // The first value of a SHORT or a LONG entry; with `only`, of one that holds one value alone.
  enum class Values { ANY, ONE };
  std::optional<unsigned> Whole(ExifIfd ifd, ExifTag tag, Values only = Values::ANY) const;

 private:
  struct DataDeleter {
    void operator()(ExifData* data) const { exif_data_unref(data); }
  };
  std::unique_ptr<ExifData, DataDeleter> data_;
  ExifByteOrder order_ = EXIF_BYTE_ORDER_MOTOROLA;
};
