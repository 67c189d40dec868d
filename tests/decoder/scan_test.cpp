// SPDX-License-Identifier: MIT
// The scan driver: restart intervals and their markers, the MCU loop, scans that list other
// components than the frame, and scans after the picture is complete.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "tests/support/decode_helpers.h"

namespace {

// Grey flat-block pictures with restart markers every `interval` MCUs. The DC of MCU m is
// dc(m); `markers` replaces the code of the restart marker before interval i + 1.
struct GreyFile {
  uint16_t width = 8, height = 8;
  uint16_t interval = 0;
  std::function<int16_t(long)> dc = [](long) { return int16_t{0}; };
  std::map<long, uint8_t> markers;
  bool marker_after_last = false;

  Bytes Build() const {
    JpegWriter jpeg;
    jpeg.Soi().DqtFlat(0, 8).StandardDht().Sof0(width, height, {{1, 1, 1, 0}});
    if (interval != 0) jpeg.Dri(interval);
    jpeg.Sos({{1, 0, 0}});
    long mcus = static_cast<long>((width + 7) / 8) * ((height + 7) / 8);
    int16_t predictor = 0;
    long restarts = 0;
    for (long m = 0; m < mcus; ++m) {
      if (interval != 0 && m > 0 && m % interval == 0) {
        auto replaced = markers.find(restarts);
        jpeg.FlushBits().Marker(replaced != markers.end()
                                    ? replaced->second
                                    : static_cast<uint8_t>(0xD0 + restarts % 8));
        ++restarts;
        predictor = 0;
      }
      jpeg.Block(0x00, 0x10, DcOnly(dc(m)), &predictor);
    }
    jpeg.FlushBits();
    if (marker_after_last) jpeg.Marker(static_cast<uint8_t>(0xD0 + restarts % 8));
    return jpeg.Eoi().bytes();
  }
};

// The grey index of a flat block whose DC is d with quantisation factor 8: sample d, level d + 128.
int GreyOf(int16_t dc) {
  return (dc + 128) / 2;
}

int16_t Pattern(long m) {
  return static_cast<int16_t>((m * 37) % 200 - 100);
}

struct RestartCase {
  const char* name;
  uint16_t width, height, interval;
};

class RestartTest : public ::testing::TestWithParam<RestartCase> {};

TEST_P(RestartTest, EveryMcuLandsInItsPlace) {
  const RestartCase& c = GetParam();
  GreyFile file;
  file.width = c.width;
  file.height = c.height;
  file.interval = c.interval;
  file.dc = Pattern;
  Image image = DecodeBytes(file.Build());
  ASSERT_TRUE(image.ok()) << decoder.ErrorText;
  long across = c.width / 8;
  for (long m = 0; m < across * (c.height / 8); ++m) {
    int x = static_cast<int>(m % across) * 8 + 3, y = static_cast<int>(m / across) * 8 + 5;
    ASSERT_EQ(image.At(x, y), GreyOf(Pattern(m))) << "MCU " << m;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestartTest,
    ::testing::Values(RestartCase{"no_restarts", 320, 240, 0},
                      // 1200 MCUs in twelve intervals: RST0 to RST7, then RST0 to RST2.
                      RestartCase{"twelve_intervals", 320, 240, 100},
                      // 1000 MCUs: three intervals of 300, then a remainder of 100 after RST2.
                      RestartCase{"remainder_after_full_intervals", 320, 200, 300},
                      RestartCase{"interval_longer_than_the_picture", 64, 64, 1000},
                      RestartCase{"interval_of_one", 64, 16, 1},
                      // More than 32767 MCUs, with and without restart intervals.
                      RestartCase{"many_mcus", 2048, 1040, 0},
                      RestartCase{"many_mcus_with_restarts", 2048, 1040, 5000}),
    [](const ::testing::TestParamInfo<RestartCase>& info) { return info.param.name; });

TEST(Restart, AWrongMarkerNamesTheExpectedAndTheFoundCode) {
  GreyFile file;
  file.width = 64;
  file.height = 8;
  file.interval = 1;
  file.markers[4] = 0xD5;  // before interval 6, RST4 is due
  Image image = DecodeBytes(file.Build());
  EXPECT_FALSE(image.ok());
  EXPECT_EQ(decoder.ErrorText, "test.jpg: RST d4 expected. Got d5 instead!\n");
}

TEST(Restart, AnotherMarkerWhereARestartIsDue) {
  GreyFile file;
  file.width = 32;
  file.height = 8;
  file.interval = 2;
  file.markers[0] = 0xFE;
  Image image = DecodeBytes(file.Build());
  EXPECT_FALSE(image.ok());
  EXPECT_EQ(decoder.ErrorText, "test.jpg: RST d0 expected. Got fe instead!\n");
}

TEST(Restart, AMarkerAfterTheLastIntervalIsStray) {
  GreyFile file;
  file.width = 32;
  file.height = 8;
  file.interval = 2;
  file.marker_after_last = true;
  Image image = DecodeBytes(file.Build());
  EXPECT_FALSE(image.ok());
  EXPECT_EQ(decoder.ErrorText, "test.jpg: Marker d1 shouldn't be here!\n");
}

TEST(Restart, TheFileEndingWhereARestartIsDue) {
  GreyFile file;
  file.width = 32;
  file.height = 8;
  file.interval = 2;
  Bytes bytes = file.Build();
  // Cut just before the RST0 marker.
  size_t rst = 0;
  for (size_t i = bytes.size() - 1; i > 0; --i) {
    if (bytes[i - 1] == 0xFF && bytes[i] == 0xD0) rst = i - 1;
  }
  ASSERT_NE(rst, 0u);
  Image image = DecodeBytes(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(rst)));
  EXPECT_FALSE(image.ok());
  EXPECT_EQ(decoder.ErrorText, "Unexpected EOF test.jpg...\n");
}

TEST(Restart, EachIntervalStartsItsPredictorsAfresh) {
  // A stream coded as if the predictor carried over would decode to other values.
  GreyFile file;
  file.width = 64;
  file.height = 8;
  file.interval = 3;
  file.dc = [](long m) { return static_cast<int16_t>(10 * m); };
  Image image = DecodeBytes(file.Build());
  ASSERT_TRUE(image.ok());
  for (int m = 0; m < 8; ++m) EXPECT_EQ(image.At(8 * m, 0), GreyOf(static_cast<int16_t>(10 * m)));
}

// A 4:4:4 frame whose blocks have their component's own flat values.
Bytes ColourScan(std::initializer_list<ScanSelector> scan, int16_t y, int16_t cb, int16_t cr,
                 bool second_scan_with_restart = false) {
  JpegWriter jpeg;
  jpeg.Soi().DqtFlat(0, 8).StandardDht().Sof0(8, 8, {{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}});
  jpeg.Sos(scan);
  int16_t predictors[3] = {};
  const int16_t values[3] = {y, cb, cr};
  for (const ScanSelector& s : scan)
    jpeg.Block(0x00, 0x10, DcOnly(values[s.id - 1]), &predictors[s.id - 1]);
  jpeg.FlushBits();
  if (second_scan_with_restart) {
    int16_t predictor = 0;
    jpeg.Dri(1).Sos({{1, 0, 0}}).Block(0x00, 0x10, DcOnly(-100), &predictor).Restart(0);
    jpeg.Block(0x00, 0x10, DcOnly(-100), &predictor).FlushBits();
  }
  return jpeg.Eoi().bytes();
}

TEST(ScanOrder, TheFirstListedComponentIsTakenAsLuma) {
  Image normal = DecodeBytes(ColourScan({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 100, 0, -100), 1);
  Image reversed = DecodeBytes(ColourScan({{3, 0, 0}, {2, 0, 0}, {1, 0, 0}}, 100, 0, -100), 1);
  ASSERT_TRUE(normal.ok() && reversed.ok()) << decoder.ErrorText;
  EXPECT_EQ(normal.At(0, 0), GreyOf(100));
  EXPECT_EQ(reversed.At(0, 0), GreyOf(-100));  // Cr sits in the luma position
}

TEST(ScanOrder, AScanAfterTheCompletePictureWritesNothing) {
  // The second scan decodes one MCU and ends; its restart marker is then met by the marker
  // search as a stray marker.
  Image image = DecodeBytes(ColourScan({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 100, 0, 0, true), 1);
  EXPECT_FALSE(image.ok());
  EXPECT_EQ(decoder.ErrorText, "test.jpg: Marker d0 shouldn't be here!\n");
}

// An 8 x 8 grey frame and its one scan: a block of DC 60, the picture complete after it.
JpegWriter GreyBlockScan() {
  JpegWriter jpeg;
  jpeg.Soi().DqtFlat(0, 8).StandardDht().Sof0(8, 8, {{1, 1, 1, 0}});
  int16_t predictor = 0;
  jpeg.Sos({{1, 0, 0}}).Block(0x00, 0x10, DcOnly(60), &predictor).FlushBits();
  return jpeg;
}

TEST(ScanOrder, AScanAfterTheCompletePictureStillDecodesItsFirstMcu) {
  // The second scan has no data: a table segment follows its header, and the one MCU that the
  // scan decodes meets the marker.
  JpegWriter jpeg = GreyBlockScan();
  jpeg.Sos({{1, 0, 0}}).StandardDht().Eoi();
  Image image = DecodeBytes(jpeg.bytes());
  EXPECT_FALSE(image.ok());
  EXPECT_EQ(decoder.ErrorText, "test.jpg: Marker c4 shouldn't be here!\n");
}

TEST(ScanOrder, ASecondScanWithoutMarkersEndsNormally) {
  JpegWriter jpeg = GreyBlockScan();
  int16_t predictor = 0;
  jpeg.Sos({{1, 0, 0}}).Block(0x00, 0x10, DcOnly(-60), &predictor).FlushBits().Eoi();
  Image image = DecodeBytes(jpeg.bytes());
  ASSERT_TRUE(image.ok()) << decoder.ErrorText;
  EXPECT_EQ(image.At(4, 4), GreyOf(60));
}

TEST(ScanOrder, OneComponentScansOfA411FrameFillOnlyTheFirstPositions) {
  // A 16x16 frame with 2x2 luma, coded as a luma-only scan: its four blocks fill positions 0 to
  // 3 and the chroma positions keep what they held (cleared when the frame began).
  JpegWriter jpeg;
  jpeg.Soi().DqtFlat(0, 8).StandardDht().Sof0(16, 16, {{1, 2, 2, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}});
  int16_t predictor = 0;
  jpeg.Sos({{1, 0, 0}});
  for (int16_t dc : {-120, -40, 40, 120}) jpeg.Block(0x00, 0x10, DcOnly(dc), &predictor);
  jpeg.FlushBits().Eoi();
  Image grey = DecodeBytes(jpeg.bytes(), 1);
  ASSERT_TRUE(grey.ok()) << decoder.ErrorText;
  EXPECT_EQ(grey.At(0, 0), GreyOf(-120));
  EXPECT_EQ(grey.At(8, 0), GreyOf(-40));
  EXPECT_EQ(grey.At(0, 8), GreyOf(40));
  EXPECT_EQ(grey.At(15, 15), GreyOf(120));
  Image colour = DecodeBytes(jpeg.bytes());
  ASSERT_TRUE(colour.ok()) << decoder.ErrorText;
}

TEST(McuLoop, AStrayMarkerInsideAnMcuFailsAfterThatMcu) {
  // The data of the second MCU is missing: the bit reader meets EOI, and takes the rest of the
  // MCU's bits from the bytes behind it.
  JpegWriter jpeg;
  jpeg.Soi().DqtFlat(0, 8).StandardDht().Sof0(16, 8, {{1, 1, 1, 0}});
  int16_t predictor = 0;
  jpeg.Sos({{1, 0, 0}}).Block(0x00, 0x10, DcOnly(8), &predictor).FlushBits().Eoi();
  jpeg.Raw(Bytes(64, 0x00));
  Image image = DecodeBytes(jpeg.bytes());
  EXPECT_FALSE(image.ok());
  EXPECT_EQ(decoder.ErrorText, "test.jpg: Marker d9 shouldn't be here!\n");
}

}  // namespace
