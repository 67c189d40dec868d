// SPDX-License-Identifier: MIT
// The walk of a file's header segments, and the EXIF segment found by it: sound headers, fill
// bytes, a head cut short, and headers that are not sound, which give the segments before the
// fault and no more.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decoder/markers.h"
#include "photo/exif_reader.h"
#include "photo/segments.h"
#include "tests/support/jpeg_writer.h"

namespace {

// A segment: FF, its marker, its length and its contents.
Bytes SegmentBytes(uint8_t marker, const Bytes& contents) {
  // The length field counts its own two bytes but not the FF and the marker: contents {1, 2} give
  // a length of 4 in a segment of 6 bytes. Contents must stay within 65533 bytes, as the field
  // holds 16 bits, high byte first.
  size_t length = contents.size() + 2;
  Bytes bytes(2 + length);
  bytes[0] = 0xFF;
  bytes[1] = marker;
  bytes[2] = static_cast<uint8_t>(length >> 8);
  bytes[3] = static_cast<uint8_t>(length);
  std::copy(contents.begin(), contents.end(), bytes.begin() + 4);
  return bytes;
}

// Parts go in unchecked, so a test can put fill bytes or a broken segment between sound ones.
Bytes Joined(const std::vector<Bytes>& parts) {
  Bytes bytes;
  for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

const Bytes SOI = {0xFF, SOI_MARKER};
// The six-byte mark, then the start of little-endian TIFF data; XMP below shares the APP1 marker
// but lacks the mark.
const Bytes EXIF = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
const Bytes XMP = {'h', 't', 't', 'p', ':', '/', '/'};

std::vector<uint8_t> MarkersOf(const HeaderWalk& walk) {
  std::vector<uint8_t> markers;
  for (const Segment& segment : walk.segments) markers.push_back(segment.marker);
  return markers;
}

TEST(HeaderWalk, GivesEachSegmentToTheFirstScanAndWhereItsDataBegins) {
  Bytes file = Joined({SOI,
                       SegmentBytes(APP0_MARKER, {1, 2}),
                       {0xFF, 0xFF},  // fill bytes
                       SegmentBytes(DQT_MARKER, Bytes(65, 0)),
                       SegmentBytes(SOF0_MARKER, Bytes(9, 0)),
                       SegmentBytes(SOS_MARKER, Bytes(8, 0)),
                       {0x12, 0x34, 0xFF, EOI_MARKER}});
  HeaderWalk walk = WalkHeader(file.data(), file.size());
  // Stops the test here if the walk failed, since back() on an empty list is undefined.
  ASSERT_TRUE(walk.reached_scan);
  EXPECT_EQ(MarkersOf(walk),
            (std::vector<uint8_t>{APP0_MARKER, DQT_MARKER, SOF0_MARKER, SOS_MARKER}));
  const Segment& scan = walk.segments.back();
  // The scan's entropy-coded data starts right after the SOS contents, so 0x12 is the first byte
  // there.
  EXPECT_EQ(file[scan.contents + scan.size], 0x12);
  // SOI takes bytes 0 and 1, so APP0 starts at 2, its contents at 6, after marker and length, and
  // it ends before 8. The fill bytes are 8 and 9, which puts the DQT segment's own FF at 10.
  EXPECT_EQ(walk.segments[0].at, 2u);
  EXPECT_EQ(walk.segments[0].contents, 6u);
  EXPECT_EQ(walk.segments[0].size, 2u);
  EXPECT_EQ(walk.segments[1].at, 10u) << "after the two fill bytes";
}

TEST(HeaderWalk, StopsAtWhatIsNoSegmentKeepingTheSegmentsBefore) {
  Bytes app0 = SegmentBytes(APP0_MARKER, {1, 2});
  Bytes scan = SegmentBytes(SOS_MARKER, Bytes(8, 0));
  struct Case {
    const char* name;
    Bytes bytes;
    size_t segments;
  };
  // Where a sound scan follows the fault, a walk that skipped ahead to it would set reached_scan
  // and count one segment more. The last case keeps 9 of the scan's 12 bytes.
  const Case cases[] = {
      {"empty", {}, 0},
      {"no start of image", Joined({app0, scan}), 0},
      {"a byte where a marker should be", Joined({SOI, app0, {0x00}, scan}), 1},
      {"a length below 2", Joined({SOI, app0, {0xFF, APP1_MARKER, 0, 1}, scan}), 1},
      {"a length beyond the bytes", Joined({SOI, app0, {0xFF, APP1_MARKER, 0xFF, 0xF0, 0}}), 1},
      {"the end of image first", Joined({SOI, app0, {0xFF, EOI_MARKER}, scan}), 1},
      {"a head cut within a segment", Joined({SOI, app0, Bytes(scan.begin(), scan.end() - 3)}), 1},
  };
  for (const Case& c : cases) {
    HeaderWalk walk = WalkHeader(c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(walk.reached_scan) << c.name;
    EXPECT_EQ(walk.segments.size(), c.segments) << c.name;
  }
}

TEST(ExifSegmentOf, IsTheFirstApp1WithTheExifMarkBeforeTheScan) {
  Bytes scan = SegmentBytes(SOS_MARKER, Bytes(8, 0));
  // The second EXIF segment is one byte longer, so a size of 10 shows that the first was taken.
  Bytes file = Joined({SOI, SegmentBytes(APP1_MARKER, XMP), SegmentBytes(APP1_MARKER, EXIF),
                       SegmentBytes(APP1_MARKER, Joined({EXIF, {7}})), scan});
  ExifSegment found = ExifSegmentOf(file.data(), file.size());
  ASSERT_EQ(found.size, EXIF.size());
  EXPECT_EQ(Bytes(found.contents, found.contents + found.size), EXIF);

  Bytes after_scan =
      Joined({SOI, SegmentBytes(APP1_MARKER, XMP), scan, SegmentBytes(APP1_MARKER, EXIF)});
  EXPECT_EQ(ExifSegmentOf(after_scan.data(), after_scan.size()).contents, nullptr);
  // The right mark under the wrong marker, APP2, does not count.
  Bytes in_app2 = Joined({SOI, SegmentBytes(APP0_MARKER + 2, EXIF), scan});
  EXPECT_EQ(ExifSegmentOf(in_app2.data(), in_app2.size()).contents, nullptr);
}

}  // namespace
