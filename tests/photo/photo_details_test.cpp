// SPDX-License-Identifier: MIT
// The information panel's EXIF details: what each tag gives, and damaged EXIF data, in each
// field that is read, giving what is sound and nothing else.
#include <gtest/gtest.h>

#include <map>

#include "photo/photo_details.h"
#include "tests/support/decode_helpers.h"
#include "tests/support/exif_builder.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/pictures.h"
#include "tests/support/scratch_files.h"
#include "tests/support/true_colour_pictures.h"

namespace {

using enum ExifDirectory;

constexpr uint16_t MAKE = 0x010F, MODEL = 0x0110, EXPOSURE = 0x829A, FNUMBER = 0x829D, ISO = 0x8827,
                   TAKEN = 0x9003, FOCAL = 0x920A, FOCAL_35 = 0xA405, LENS = 0xA434,
                   LATITUDE_REF = 1, LATITUDE = 2, LONGITUDE_REF = 3, LONGITUDE = 4;

// A camera's EXIF data with every detail that the panel reads.
ExifBuilder Camera() {
  ExifBuilder exif;
  exif.Text(FIRST, MAKE, "Canon")
      .Text(FIRST, MODEL, "Canon EOS 5D Mark II")
      .Rationals(EXIF, EXPOSURE, {{1, 125}})
      .Rationals(EXIF, FNUMBER, {{28, 10}})
      .Short(EXIF, ISO, 400)
      .Text(EXIF, TAKEN, "2020:12:31 12:34:56")
      .Rationals(EXIF, FOCAL, {{50, 1}})
      .Short(EXIF, FOCAL_35, 80)
      .Text(EXIF, LENS, "EF50mm f/1.8 II")
      .Text(GPS, LATITUDE_REF, "N")
      .Rationals(GPS, LATITUDE, {{48, 1}, {51, 1}, {3012, 100}})
      .Text(GPS, LONGITUDE_REF, "E")
      .Rationals(GPS, LONGITUDE, {{2, 1}, {17, 1}, {4044, 100}});
  return exif;
}

std::map<std::string, std::string> Details(const Bytes& segment) {
  std::map<std::string, std::string> details;
  for (const PhotoDetail& detail : PhotoDetailsOfSegment(segment.data(), segment.size()))
    details[detail.label] = detail.value;
  return details;
}

const std::map<std::string, std::string> ALL = {
    {"Camera", "Canon EOS 5D Mark II"},
    {"Lens", "EF50mm f/1.8 II"},
    {"Taken", "2020-12-31 12:34:56"},
    {"Exposure", "1/125 s"},
    {"Aperture", "f/2.8"},
    {"ISO", "400"},
    {"Focal length", "50 mm (80 mm on 35 mm film)"},
    {"Position", "48.85837\u00b0 N, 2.29457\u00b0 E"},
};

TEST(PhotoDetails, GivesWhatAPhotographerLooksAt) {
  EXPECT_EQ(Details(Camera().Segment()), ALL);
}

TEST(PhotoDetails, AreReadFromTheFilesFirstExifSegment) {
  Bytes jpeg = WithApp1(FlatPicture(8, 8, {{1, 1, 1, 0}}), Camera().Segment());
  std::string path = WriteScratchFile("details.jpg", jpeg);
  std::map<std::string, std::string> details;
  for (const PhotoDetail& detail : PhotoDetailsOfFile(path.c_str()))
    details[detail.label] = detail.value;
  EXPECT_EQ(details, ALL);
  EXPECT_TRUE(
      PhotoDetailsOfFile(WriteScratchFile("none.jpg", FlatPicture(8, 8, {{1, 1, 1, 0}})).c_str())
          .empty());
}

// Each field damaged on its own: that field goes, every other stays.
TEST(PhotoDetails, ADamagedFieldGivesNothingAndTheOthersStay) {
  struct Damage {
    const char* label;
    ExifDirectory directory;
    uint16_t tag, type;
    uint32_t count;
    Bytes value;
  };
  const Bytes one_rational = {1, 0, 0, 0, 0, 0, 0, 0};  // 1/0
  const Damage damages[] = {
      // The make may go and leave the model; both going takes the camera.
      {"Camera", FIRST, MODEL, 3, 1, {1, 0}},
      {"Lens", EXIF, LENS, 2, 0, {}},                         // no characters
      {"Taken", EXIF, TAKEN, 5, 1, one_rational},             // a rational, not text
      {"Exposure", EXIF, EXPOSURE, 5, 1, one_rational},       // a zero denominator
      {"Aperture", EXIF, FNUMBER, 5, 4, one_rational},        // four values in the bytes of one
      {"ISO", EXIF, ISO, 2, 4, {'4', '0', '0', 0}},           // text, not a number
      {"Focal length", EXIF, FOCAL, 3, 1, {50, 0}},           // a short, not a rational
      {"Position", GPS, LATITUDE, 5, 2, Bytes(16, 1)},        // two of three values
      {"Position", GPS, LONGITUDE_REF, 2, 3, {'E', 'W', 0}},  // not one letter
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.label + std::string(" ") + std::to_string(damage.tag));
    // In the place of the sound entry of that tag.
    Bytes segment =
        Camera()
            .Without(damage.directory, damage.tag)
            .Entry(damage.directory, damage.tag, damage.type, damage.count, damage.value)
            .Segment();
    std::map<std::string, std::string> expected = ALL;
    if (std::string(damage.label) == "Camera") {
      expected["Camera"] = "Canon";
    } else {
      expected.erase(damage.label);
    }
    EXPECT_EQ(Details(segment), expected);
  }
}

TEST(PhotoDetails, DataThatIsNoExifGivesNone) {
  Bytes segment = Camera().Segment();
  const std::map<std::string, Bytes> bad = {
      {"empty", {}},
      {"not EXIF", Bytes{'J', 'F', 'I', 'F', 0, 0, 1, 2}},
      {"only the mark", Bytes(segment.begin(), segment.begin() + 6)},
      {"cut in the first directory", Bytes(segment.begin(), segment.begin() + 30)},
      {"noise", Bytes(500, 0xA5)},
  };
  for (const auto& [name, bytes] : bad) {
    Bytes data = bytes;
    if (name == "noise") std::copy(segment.begin(), segment.begin() + 6, data.begin());
    EXPECT_TRUE(PhotoDetailsOfSegment(data.data(), data.size()).empty()) << name;
  }
}

}  // namespace
