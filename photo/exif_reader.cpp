// SPDX-License-Identifier: MIT
#include "photo/exif_reader.h"

#include <cstring>

#include "decoder/markers.h"
#include "photo/segments.h"

namespace {

// The longest text read: what a panel line can show, and more.
constexpr size_t MOST_TEXT = 200;

}  // namespace

bool IsExifSegment(const uint8_t* contents, size_t size) {
  // The size is tested before the bytes are compared, so a short segment is not read past its end;
  // the null test lets the empty result of ExifSegmentOf be passed on as it is.
  return contents != nullptr && size >= sizeof EXIF_MARK &&
         std::memcmp(contents, EXIF_MARK, sizeof EXIF_MARK) == 0;
}

ExifSegment ExifSegmentOf(const uint8_t* bytes, size_t size) {
  for (const Segment& segment : WalkHeader(bytes, size).segments)
    if (segment.marker == APP1_MARKER && IsExifSegment(bytes + segment.contents, segment.size))
      return {bytes + segment.contents, segment.size};
  return {};
}

ExifReader::ExifReader(const uint8_t* segment, size_t size) {
  if (!IsExifSegment(segment, size)) return;
  data_.reset(exif_data_new());
  if (!data_) return;
  // As it is in the file: libexif is not to add the tags the standard asks for, nor to touch
  // the maker's note.
  exif_data_unset_option(data_.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_set_option(data_.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
  // The options must be set before this call, since libexif applies them while it loads.
  exif_data_load_data(data_.get(), segment, static_cast<unsigned>(size));
  // Entry data stays in the file's byte order, so Rational and Whole need this order to decode it.
  order_ = exif_data_get_byte_order(data_.get());
}

const ExifEntry* ExifReader::Checked(ExifIfd ifd, ExifTag tag, ExifFormat format,
                                     unsigned count) const {
  if (!data_ || data_->ifd[ifd] == nullptr) return nullptr;
  const ExifEntry* entry = exif_content_get_entry(data_->ifd[ifd], tag);
  if (entry == nullptr || entry->data == nullptr || entry->format != format ||
      entry->components < count)
    return nullptr;
  // Widened before multiplying, so a large count cannot wrap: 3 rationals need 8 * 3 = 24 bytes.
  // An unknown format has size 0 and is refused below, as is a count of 0.
  size_t needed = size_t{exif_format_get_size(format)} * count;
  return needed > 0 && entry->size >= needed ? entry : nullptr;
}

std::optional<std::string> ExifReader::Text(ExifIfd ifd, ExifTag tag) const {
  const ExifEntry* entry = Checked(ifd, tag, EXIF_FORMAT_ASCII, 1);
  if (entry == nullptr) return std::nullopt;
  std::string text;
  // The entry's size bounds the loop because the text may lack a NUL. Dropped control characters
  // do not count towards MOST_TEXT; bytes from 0x80 up are kept.
  for (size_t i = 0; i < entry->size && entry->data[i] != '\0' && text.size() < MOST_TEXT; ++i)
    if (entry->data[i] >= 0x20 && entry->data[i] != 0x7F) text += static_cast<char>(entry->data[i]);
  size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  return text.substr(first, last - first + 1);
}

std::optional<double> ExifReader::Rational(ExifIfd ifd, ExifTag tag, unsigned index) const {
  // Index 2 asks for 3 values, so the 8 bytes read at offset 16 lie within the entry.
  const ExifEntry* entry = Checked(ifd, tag, EXIF_FORMAT_RATIONAL, index + 1);
  if (entry == nullptr) return std::nullopt;
  ExifRational value = exif_get_rational(entry->data + 8 * index, order_);
  if (value.denominator == 0) return std::nullopt;
  // The cast comes first to keep the fraction: 1/200 gives 0.005, not 0.
  return double(value.numerator) / value.denominator;
}

std::optional<unsigned> ExifReader::Whole(ExifIfd ifd, ExifTag tag, Values only) const {
  const ExifEntry* entry = Checked(ifd, tag, EXIF_FORMAT_SHORT, 1);
  bool is_short = entry != nullptr;
  // Checked matches one format exactly, so LONG needs its own try.
  if (!is_short) entry = Checked(ifd, tag, EXIF_FORMAT_LONG, 1);
  if (entry == nullptr || (only == Values::ONE && entry->components != 1)) return std::nullopt;
  return is_short ? exif_get_short(entry->data, order_) : exif_get_long(entry->data, order_);
}
