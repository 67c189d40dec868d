// SPDX-License-Identifier: MIT
#include "photo/photo_details.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "photo/exif_reader.h"
#include "platform/core/file.h"

namespace {

// The segments before the first scan are looked through up to this far into the file.
constexpr size_t MOST_HEADER_BYTES = size_t{4} << 20;
// GPS tags: their numbers are also other directories' tags, so they are looked up in the GPS
// directory alone.
constexpr ExifTag GPS_LATITUDE_REF = static_cast<ExifTag>(0x0001);
constexpr ExifTag GPS_LATITUDE = static_cast<ExifTag>(0x0002);
constexpr ExifTag GPS_LONGITUDE_REF = static_cast<ExifTag>(0x0003);
constexpr ExifTag GPS_LONGITUDE = static_cast<ExifTag>(0x0004);

// Text beyond 63 characters is cut off, since snprintf never writes past the buffer it is given
// and ends the text with a zero byte. The format must take exactly one double.
std::string Printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::optional<std::string> Camera(const ExifReader& exif) {
  std::optional<std::string> make = exif.Text(EXIF_IFD_0, EXIF_TAG_MAKE);
  std::optional<std::string> model = exif.Text(EXIF_IFD_0, EXIF_TAG_MODEL);
  // Without a model the make stands alone, and with neither the result is empty, so the camera is
  // left out of the details.
  if (!model) return make;
  // Most models repeat the make ("Canon" and "Canon EOS 5D").
  if (!make || model->compare(0, make->size(), *make) == 0) return model;
  // Reached only when the model does not begin with the make. The comparison is byte for byte, so
  // a difference in case alone also puts both into the text.
  return *make + " " + *model;
}

std::optional<std::string> Lens(const ExifReader& exif) {
  if (auto model = exif.Text(EXIF_IFD_EXIF, EXIF_TAG_LENS_MODEL)) return model;
  return exif.Text(EXIF_IFD_EXIF, EXIF_TAG_LENS_MAKE);
}

// "2020:12:31 12:34:56" as "2020-12-31 12:34:56".
std::optional<std::string> Taken(const ExifReader& exif) {
  std::optional<std::string> date = exif.Text(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
  // The date in the main directory stands in only when the time the picture was taken is missing.
  if (!date) date = exif.Text(EXIF_IFD_0, EXIF_TAG_DATE_TIME);
  // The length is tested first because positions 4 and 7 are read next. Text in any other form is
  // returned as it stands.
  if (date && date->size() >= 10 && (*date)[4] == ':' && (*date)[7] == ':') {
    (*date)[4] = '-';
    (*date)[7] = '-';
  }
  return date;
}

std::optional<std::string> Exposure(const ExifReader& exif) {
  std::optional<double> seconds = exif.Rational(EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME);
  // Zero must be refused before the division below, and an infinite or undefined time has no
  // sensible text.
  if (!seconds || *seconds <= 0 || !std::isfinite(*seconds)) return std::nullopt;
  // 0.008 s gives 1 / 0.008 = 125 and so "1/125 s". From 0.5 s upwards the time is written as a
  // decimal, "0.5 s" or "2.0 s".
  if (*seconds < 0.5) return "1/" + std::to_string(std::lround(1 / *seconds)) + " s";
  return Printed("%.1f s", *seconds);
}

std::optional<std::string> Aperture(const ExifReader& exif) {
  std::optional<double> number = exif.Rational(EXIF_IFD_EXIF, EXIF_TAG_FNUMBER);
  if (!number || *number <= 0) return std::nullopt;
  return Printed("f/%.1f", *number);
}

std::optional<std::string> Sensitivity(const ExifReader& exif) {
  std::optional<unsigned> iso = exif.Whole(EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS);
  // A sensitivity of 0 is treated as not given.
  if (!iso || *iso == 0) return std::nullopt;
  return std::to_string(*iso);
}

std::optional<std::string> FocalLength(const ExifReader& exif) {
  std::optional<double> length = exif.Rational(EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH);
  if (!length || *length <= 0) return std::nullopt;
  std::string text = Printed("%.0f mm", *length);
  std::optional<unsigned> film = exif.Whole(EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM);
  // The equivalent length is an addition only: when it is missing or 0, the real focal length is
  // still shown, rounded to whole millimetres.
  if (film && *film > 0) text += " (" + std::to_string(*film) + " mm on 35 mm film)";
  return text;
}

// Degrees, minutes and seconds with their reference, "48.85837° N".
std::optional<std::string> Coordinate(const ExifReader& exif, ExifTag tag, ExifTag ref_tag,
                                      double most) {
  std::optional<std::string> ref = exif.Text(EXIF_IFD_GPS, ref_tag);
  double parts[3];
  // Elements 0, 1 and 2 of the tag are degrees, minutes and seconds. One that cannot be read drops
  // the whole coordinate, so that no position is shown from part of its numbers.
  for (unsigned i = 0; i < 3; ++i) {
    std::optional<double> part = exif.Rational(EXIF_IFD_GPS, tag, i);
    if (!part) return std::nullopt;
    parts[i] = *part;
  }
  // 48 degrees, 51 minutes and 30.132 seconds give 48 + 0.85 + 0.00837 = 48.85837.
  double degrees = parts[0] + parts[1] / 60 + parts[2] / 3600;
  // The finite test is needed beside the limit, as a comparison with NaN is false and would let it
  // through. The limit is 90 for latitudes and 180 for longitudes.
  if (!ref || ref->size() != 1 || !std::isfinite(degrees) || degrees > most) return std::nullopt;
  return Printed("%.5f\u00b0 ", degrees) + *ref;
}

std::optional<std::string> Position(const ExifReader& exif) {
  auto latitude = Coordinate(exif, GPS_LATITUDE, GPS_LATITUDE_REF, 90);
  auto longitude = Coordinate(exif, GPS_LONGITUDE, GPS_LONGITUDE_REF, 180);
  // One coordinate alone does not name a place, so both are needed.
  if (!latitude || !longitude) return std::nullopt;
  return *latitude + ", " + *longitude;
}

}  // namespace

std::vector<PhotoDetail> PhotoDetailsOfSegment(const uint8_t* segment, size_t size) {
  std::vector<PhotoDetail> details;
  ExifReader exif(segment, size);
  // The order of this table is the order of the details returned. A further detail needs a
  // function of the same signature and a row here.
  const std::pair<const char*, std::optional<std::string> (*)(const ExifReader&)> readers[] = {
      {"Camera", Camera},
      {"Lens", Lens},
      {"Taken", Taken},
      {"Exposure", Exposure},
      {"Aperture", Aperture},
      {"ISO", Sensitivity},
      {"Focal length", FocalLength},
      {"Position", Position},
  };
  // A reader without a value adds no entry, so the list holds found details only and may be empty.
  for (const auto& [label, read] : readers)
    if (std::optional<std::string> value = read(exif)) details.push_back({label, *value});
  return details;
}

std::vector<PhotoDetail> PhotoDetailsOfFile(const char* path) {
  InputFile* file = OpenInputFile(path);
  if (file == nullptr) return {};
  uint64_t size = InputFileSize(file);
  // The smaller size is chosen in 64 bits before the cast, so a huge file cannot be cut to a wrong
  // size where size_t is narrower.
  std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(size, MOST_HEADER_BYTES)));
  // Shrinks the buffer to the bytes really read, so that after a short read the zeros behind them
  // are not taken for file data.
  head.resize(ReadInputFile(file, head.data(), head.size()));
  CloseInputFile(file);
  ExifSegment segment = ExifSegmentOf(head.data(), head.size());
  return PhotoDetailsOfSegment(segment.contents, segment.size);
}
