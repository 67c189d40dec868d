// SPDX-License-Identifier: MIT
#include "truecolour/photo_details.h"

#include <libexif/exif-data.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "decoder/markers.h"
#include "platform/core/file.h"

namespace {

constexpr uint8_t EXIF_MARK[] = {'E', 'x', 'i', 'f', 0, 0};
// The segments before the first scan are looked through up to this far into the file.
constexpr size_t MOST_HEADER_BYTES = size_t{4} << 20;
constexpr size_t MOST_TEXT = 200;
// GPS tags: their numbers are also other directories' tags, so they are looked up in the GPS
// directory alone.
constexpr ExifTag GPS_LATITUDE_REF = static_cast<ExifTag>(0x0001);
constexpr ExifTag GPS_LATITUDE = static_cast<ExifTag>(0x0002);
constexpr ExifTag GPS_LONGITUDE_REF = static_cast<ExifTag>(0x0003);
constexpr ExifTag GPS_LONGITUDE = static_cast<ExifTag>(0x0004);

struct DataDeleter {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

struct Reader {
  ExifData* data;
  ExifByteOrder order;

  const ExifEntry* Entry(ExifIfd ifd, ExifTag tag) const {
    return data->ifd[ifd] ? exif_content_get_entry(data->ifd[ifd], tag) : nullptr;
  }

  // The entry, if it holds at least `count` values of `format` within its bytes.
  const ExifEntry* Checked(ExifIfd ifd, ExifTag tag, ExifFormat format, unsigned count) const {
    const ExifEntry* entry = Entry(ifd, tag);
    if (entry == nullptr || entry->data == nullptr || entry->format != format ||
        entry->components < count)
      return nullptr;
    size_t needed = size_t{exif_format_get_size(format)} * count;
    return needed > 0 && entry->size >= needed ? entry : nullptr;
  }

  // Text up to its first NUL, within the entry's bytes, control characters left out.
  std::optional<std::string> Text(ExifIfd ifd, ExifTag tag) const {
    const ExifEntry* entry = Checked(ifd, tag, EXIF_FORMAT_ASCII, 1);
    if (entry == nullptr) return std::nullopt;
    std::string text;
    for (size_t i = 0; i < entry->size && entry->data[i] != '\0' && text.size() < MOST_TEXT; ++i)
      if (entry->data[i] >= 0x20 && entry->data[i] != 0x7F)
        text += static_cast<char>(entry->data[i]);
    size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    return text.substr(first, last - first + 1);
  }

  // The `index`th rational, if it has a denominator.
  std::optional<double> Rational(ExifIfd ifd, ExifTag tag, unsigned index = 0) const {
    const ExifEntry* entry = Checked(ifd, tag, EXIF_FORMAT_RATIONAL, index + 1);
    if (entry == nullptr) return std::nullopt;
    ExifRational value = exif_get_rational(entry->data + 8 * index, order);
    if (value.denominator == 0) return std::nullopt;
    return double(value.numerator) / value.denominator;
  }

  std::optional<unsigned> Whole(ExifIfd ifd, ExifTag tag) const {
    if (const ExifEntry* entry = Checked(ifd, tag, EXIF_FORMAT_SHORT, 1))
      return exif_get_short(entry->data, order);
    if (const ExifEntry* entry = Checked(ifd, tag, EXIF_FORMAT_LONG, 1))
      return exif_get_long(entry->data, order);
    return std::nullopt;
  }
};

std::string Printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::optional<std::string> Camera(const Reader& exif) {
  std::optional<std::string> make = exif.Text(EXIF_IFD_0, EXIF_TAG_MAKE);
  std::optional<std::string> model = exif.Text(EXIF_IFD_0, EXIF_TAG_MODEL);
  if (!model) return make;
  // Most models repeat the make ("Canon" and "Canon EOS 5D").
  if (!make || model->compare(0, make->size(), *make) == 0) return model;
  return *make + " " + *model;
}

std::optional<std::string> Lens(const Reader& exif) {
  if (auto model = exif.Text(EXIF_IFD_EXIF, EXIF_TAG_LENS_MODEL)) return model;
  return exif.Text(EXIF_IFD_EXIF, EXIF_TAG_LENS_MAKE);
}

// "2020:12:31 12:34:56" as "2020-12-31 12:34:56".
std::optional<std::string> Taken(const Reader& exif) {
  std::optional<std::string> date = exif.Text(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
  if (!date) date = exif.Text(EXIF_IFD_0, EXIF_TAG_DATE_TIME);
  if (date && date->size() >= 10 && (*date)[4] == ':' && (*date)[7] == ':') {
    (*date)[4] = '-';
    (*date)[7] = '-';
  }
  return date;
}

std::optional<std::string> Exposure(const Reader& exif) {
  std::optional<double> seconds = exif.Rational(EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME);
  if (!seconds || *seconds <= 0 || !std::isfinite(*seconds)) return std::nullopt;
  if (*seconds < 0.5) return "1/" + std::to_string(std::lround(1 / *seconds)) + " s";
  return Printed("%.1f s", *seconds);
}

std::optional<std::string> Aperture(const Reader& exif) {
  std::optional<double> number = exif.Rational(EXIF_IFD_EXIF, EXIF_TAG_FNUMBER);
  if (!number || *number <= 0) return std::nullopt;
  return Printed("f/%.1f", *number);
}

std::optional<std::string> Sensitivity(const Reader& exif) {
  std::optional<unsigned> iso = exif.Whole(EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS);
  if (!iso || *iso == 0) return std::nullopt;
  return std::to_string(*iso);
}

std::optional<std::string> FocalLength(const Reader& exif) {
  std::optional<double> length = exif.Rational(EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH);
  if (!length || *length <= 0) return std::nullopt;
  std::string text = Printed("%.0f mm", *length);
  std::optional<unsigned> film = exif.Whole(EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM);
  if (film && *film > 0) text += " (" + std::to_string(*film) + " mm on 35 mm film)";
  return text;
}

// Degrees, minutes and seconds with their reference, "48.85837° N".
std::optional<std::string> Coordinate(const Reader& exif, ExifTag tag, ExifTag ref_tag,
                                      double most) {
  std::optional<std::string> ref = exif.Text(EXIF_IFD_GPS, ref_tag);
  double parts[3];
  for (unsigned i = 0; i < 3; ++i) {
    std::optional<double> part = exif.Rational(EXIF_IFD_GPS, tag, i);
    if (!part) return std::nullopt;
    parts[i] = *part;
  }
  double degrees = parts[0] + parts[1] / 60 + parts[2] / 3600;
  if (!ref || ref->size() != 1 || !std::isfinite(degrees) || degrees > most) return std::nullopt;
  return Printed("%.5f\u00b0 ", degrees) + *ref;
}

std::optional<std::string> Position(const Reader& exif) {
  auto latitude = Coordinate(exif, GPS_LATITUDE, GPS_LATITUDE_REF, 90);
  auto longitude = Coordinate(exif, GPS_LONGITUDE, GPS_LONGITUDE_REF, 180);
  if (!latitude || !longitude) return std::nullopt;
  return *latitude + ", " + *longitude;
}

uint16_t BigEndian(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

// The contents of the first APP1 segment with EXIF data among the segments before the first
// scan, within the head of the file read.
std::vector<uint8_t> ExifSegmentOf(const std::vector<uint8_t>& head) {
  if (head.size() < 4 || head[0] != 0xFF || head[1] != SOI_MARKER) return {};
  size_t at = 2;
  while (at + 4 <= head.size()) {
    if (head[at] != 0xFF) return {};
    uint8_t code = head[at + 1];
    if (code == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (code == SOS_MARKER || code == EOI_MARKER) return {};
    size_t length = BigEndian(&head[at + 2]);
    if (length < 2 || at + 2 + length > head.size()) return {};
    const uint8_t* contents = &head[at + 4];
    size_t size = length - 2;
    if (code == APP1_MARKER && size >= sizeof EXIF_MARK &&
        std::memcmp(contents, EXIF_MARK, sizeof EXIF_MARK) == 0)
      return std::vector<uint8_t>(contents, contents + size);
    at += 2 + length;
  }
  return {};
}

}  // namespace

std::vector<PhotoDetail> PhotoDetailsOfSegment(const uint8_t* segment, size_t size) {
  std::vector<PhotoDetail> details;
  if (segment == nullptr || size < sizeof EXIF_MARK ||
      std::memcmp(segment, EXIF_MARK, sizeof EXIF_MARK) != 0)
    return details;
  std::unique_ptr<ExifData, DataDeleter> data(exif_data_new());
  if (!data) return details;
  // As it is in the file: libexif is not to add the tags the standard asks for, nor to touch
  // the maker's note.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_set_option(data.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
  exif_data_load_data(data.get(), segment, static_cast<unsigned>(size));
  Reader exif{data.get(), exif_data_get_byte_order(data.get())};
  const std::pair<const char*, std::optional<std::string> (*)(const Reader&)> readers[] = {
      {"Camera", Camera},
      {"Lens", Lens},
      {"Taken", Taken},
      {"Exposure", Exposure},
      {"Aperture", Aperture},
      {"ISO", Sensitivity},
      {"Focal length", FocalLength},
      {"Position", Position},
  };
  for (const auto& [label, read] : readers)
    if (std::optional<std::string> value = read(exif)) details.push_back({label, *value});
  return details;
}

std::vector<PhotoDetail> PhotoDetailsOfFile(const char* path) {
  InputFile* file = OpenInputFile(path);
  if (file == nullptr) return {};
  uint64_t size = InputFileSize(file);
  std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(size, MOST_HEADER_BYTES)));
  head.resize(ReadInputFile(file, head.data(), head.size()));
  CloseInputFile(file);
  std::vector<uint8_t> segment = ExifSegmentOf(head);
  return PhotoDetailsOfSegment(segment.data(), segment.size());
}
