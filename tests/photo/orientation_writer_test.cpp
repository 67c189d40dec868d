// SPDX-License-Identifier: MIT
// Turns added up as orientations, and the Orientation written into a JPEG file's bytes: changed
// where it stands, added to EXIF data without it, or in a minimal APP1 segment of its own after
// the JFIF segment; the entropy-coded data and every other segment stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "photo/exif_reader.h"
#include "photo/orientation.h"
#include "photo/orientation_writer.h"
#include "photo/photo_details.h"
#include "photo/segments.h"
#include "tests/support/bmp_image.h"
#include "tests/support/exif_builder.h"
#include "tests/support/pictures.h"
#include "tests/support/true_colour_pictures.h"

namespace {

struct ThenCase {
  uint8_t first, then, both;
};

const ThenCase THEN_CASES[] = {
    {1, 6, 6}, {6, 1, 6}, {6, 6, 3}, {6, 8, 1}, {8, 6, 1}, {3, 3, 1},
    {2, 2, 1}, {6, 2, 5}, {2, 6, 7}, {8, 2, 7}, {5, 5, 1}, {0, 6, 6},
};

TEST(ThenOrientation, AddsATurnOfTheViewToTheFilesOrientation) {
  for (const ThenCase& c : THEN_CASES)
    EXPECT_EQ(ThenOrientation(c.first, c.then), c.both) << int(c.first) << " then " << int(c.then);
}

Bytes Plain() {
  return ReadFileBytes(EncodeWithCjpeg(GeneratePicture(48, 32, 3), "", "orientation-plain.jpg"));
}

uint8_t OrientationOf(const Bytes& jpeg) {
  auto exif = ExifSegmentOf(jpeg.data(), jpeg.size());
  return ExifOrientation(exif.contents, exif.size);
}

// The bytes from the first scan's header on.
Bytes FromTheScan(const Bytes& jpeg) {
  HeaderWalk walk = WalkHeader(jpeg.data(), jpeg.size());
  EXPECT_TRUE(walk.reached_scan);
  return Bytes(jpeg.begin() + static_cast<long>(walk.segments.back().at), jpeg.end());
}

TEST(WithOrientation, ChangesTheValueWhereItStandsAndNothingElse) {
  ExifBuilder exif;
  exif.Text(ExifDirectory::FIRST, 0x010F, "NIKON").Short(ExifDirectory::FIRST, 0x0112, 1);
  Bytes jpeg = WithApp1(Plain(), exif.Segment());
  std::optional<Bytes> turned = WithOrientation(jpeg, 6);
  ASSERT_TRUE(turned);
  EXPECT_EQ(OrientationOf(*turned), 6);
  ASSERT_EQ(turned->size(), jpeg.size());
  size_t differing = 0;
  for (size_t i = 0; i < jpeg.size(); ++i) differing += jpeg[i] != (*turned)[i];
  EXPECT_EQ(differing, 1u) << "only the value's byte changes";
}

TEST(WithOrientation, AddsTheTagToExifDataWithoutItKeepingTheOtherValues) {
  ExifBuilder exif;
  exif.Text(ExifDirectory::FIRST, 0x010F, "NIKON CORPORATION")
      .Text(ExifDirectory::FIRST, 0x0110, "NIKON D750");
  Bytes jpeg = WithApp1(Plain(), exif.Segment());
  std::optional<Bytes> turned = WithOrientation(jpeg, 8);
  ASSERT_TRUE(turned);
  EXPECT_EQ(OrientationOf(*turned), 8);
  auto segment = ExifSegmentOf(turned->data(), turned->size());
  ExifReader reader(segment.contents, segment.size);
  EXPECT_EQ(reader.Text(EXIF_IFD_0, EXIF_TAG_MODEL), "NIKON D750");
  EXPECT_EQ(FromTheScan(*turned), FromTheScan(jpeg));
}

TEST(WithOrientation, GivesAFileWithoutExifAMinimalSegmentAfterItsJfifSegment) {
  Bytes jpeg = Plain();
  std::optional<Bytes> turned = WithOrientation(jpeg, 3);
  ASSERT_TRUE(turned);
  EXPECT_EQ(OrientationOf(*turned), 3);
  HeaderWalk walk = WalkHeader(turned->data(), turned->size());
  ASSERT_GE(walk.segments.size(), 2u);
  EXPECT_EQ(walk.segments[0].marker, 0xE0) << "JFIF stays first";
  EXPECT_EQ(walk.segments[1].marker, 0xE1);
  EXPECT_EQ(FromTheScan(*turned), FromTheScan(jpeg));
  // Written again: the value changes where it now stands.
  std::optional<Bytes> again = WithOrientation(*turned, 1);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->size(), turned->size());
  EXPECT_EQ(OrientationOf(*again), 1);
}

// ExifTool, an oracle of its own, reads each kind of file written as holding the orientation, and
// warns of nothing in it.
TEST(WithOrientation, ExifToolReadsWhatIsWritten) {
  ExifBuilder camera;
  camera.Text(ExifDirectory::FIRST, 0x010F, "NIKON CORPORATION");
  ExifBuilder oriented = camera;
  oriented.Short(ExifDirectory::FIRST, 0x0112, 1);
  const std::pair<const char*, Bytes> files[] = {
      {"orientation-in-place.jpg", WithApp1(Plain(), oriented.Segment())},
      {"orientation-added.jpg", WithApp1(Plain(), camera.Segment())},
      {"orientation-minimal.jpg", Plain()},
  };
  for (const auto& [name, jpeg] : files) {
    SCOPED_TRACE(name);
    std::optional<Bytes> turned = WithOrientation(jpeg, 7);
    ASSERT_TRUE(turned);
    std::string path = TestFolder() + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(turned->data()), static_cast<long>(turned->size()));
    std::string read;
    ASSERT_EQ(RunCommand("exiftool -n -s3 -Orientation '" + path + "'", &read), 0);
    EXPECT_EQ(read, "7\n");
    std::string warnings;
    RunCommand("exiftool -s3 -Warning '" + path + "'", &warnings);
    EXPECT_EQ(warnings, "");
  }
}

TEST(WithOrientation, RefusesWhatIsNoJpegHeader) {
  EXPECT_FALSE(WithOrientation(Bytes{'n', 'o', 't'}, 6));
  Bytes cut = Plain();
  cut.resize(40);
  EXPECT_FALSE(WithOrientation(cut, 6));
}

}  // namespace
