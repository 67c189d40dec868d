// SPDX-License-Identifier: MIT
// The true-colour decoder in process: the caption's kind texts, the EXIF orientation reader, the
// turning of a picture, the library's errors and warnings, the memory limits, and the progress
// that the library reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "decoder/decoder.h"
#include "photo/orientation.h"
#include "photo/picture_block.h"
#include "photo/picture_kind.h"
#include "platform/core/memory.h"
#include "tests/support/bmp_image.h"
#include "tests/support/pictures.h"
#include "tests/support/recorded_progress.h"
#include "tests/support/true_colour_pictures.h"
#include "truecolour/library_progress.h"

namespace {

// A photo-like picture encoded by cjpeg with these options, as bytes.
Bytes CjpegBytes(int width, int height, const std::string& options, const std::string& name,
                 int channels = 3) {
  return ReadFileBytes(EncodeWithCjpeg(GeneratePicture(width, height, channels), options, name));
}

struct KindCase {
  FileKind kind;
  const char* text;
};

FileKind Kind(ColourModel model, std::initializer_list<std::pair<int, int>> factors,
              bool progressive = false, bool arithmetic = false) {
  FileKind kind;
  kind.model = model;
  kind.progressive = progressive;
  kind.arithmetic = arithmetic;
  kind.components = static_cast<int>(factors.size());
  int c = 0;
  for (auto [h, v] : factors) {
    kind.h[c] = h;
    kind.v[c++] = v;
  }
  return kind;
}

TEST(TrueColourKind, NamesTheSamplingAndTheCodingInTodaysWords) {
  using enum ColourModel;
  const KindCase cases[] = {
      {Kind(GREY, {{1, 1}}), "grey"},
      {Kind(GREY, {{2, 2}}, true), "progressive grey"},
      {Kind(YCBCR, {{1, 1}, {1, 1}, {1, 1}}), "4:4:4"},
      {Kind(YCBCR, {{2, 1}, {1, 1}, {1, 1}}), "4:2:2"},
      {Kind(YCBCR, {{2, 2}, {1, 1}, {1, 1}}, true), "progressive 4:2:0"},
      // Only the ratio of luma to chroma counts: 2x2 over 1x2 is 2x1.
      {Kind(YCBCR, {{2, 2}, {1, 2}, {1, 2}}), "4:2:2"},
      {Kind(YCBCR, {{1, 2}, {1, 1}, {1, 1}}), "4:4:0"},
      {Kind(YCBCR, {{4, 1}, {1, 1}, {1, 1}}, false, true), "arithmetic 4:1:1"},
      {Kind(YCBCR, {{2, 2}, {2, 1}, {1, 1}}), "2x2,2x1,1x1"},
      {Kind(YCBCR, {{3, 1}, {1, 1}, {1, 1}}), "3x1,1x1,1x1"},
      {Kind(RGB, {{1, 1}, {1, 1}, {1, 1}}), "RGB"},
      {Kind(CMYK, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}), "CMYK"},
      {Kind(YCCK, {{2, 2}, {1, 1}, {1, 1}, {2, 2}}, true), "progressive YCCK"},
  };
  for (const KindCase& c : cases) EXPECT_EQ(KindText(c.kind), c.text);
}

TEST(ExifOrientation, ReadsTheTagInEitherByteOrder) {
  for (bool big_endian : {false, true}) {
    for (uint16_t orientation = 1; orientation <= 8; ++orientation) {
      Bytes segment = ExifOrientationSegment(orientation, big_endian);
      EXPECT_EQ(ExifOrientation(segment.data(), segment.size()), orientation)
          << orientation << (big_endian ? " big-endian" : " little-endian");
    }
  }
}

TEST(ExifOrientation, ReadsALongValueAsSomeCamerasWriteIt) {
  for (bool big_endian : {false, true}) {
    Bytes segment = ExifSegment(0x0112, 4, 1, 6, big_endian);
    EXPECT_EQ(ExifOrientation(segment.data(), segment.size()), 6) << big_endian;
  }
  Bytes beyond = ExifSegment(0x0112, 4, 1, 6, true);
  beyond.at(24) = 1;  // 0x01000006: no orientation
  EXPECT_EQ(ExifOrientation(beyond.data(), beyond.size()), 0);
}

TEST(ExifOrientation, DamagedOrMissingDataIsIgnored) {
  Bytes good = ExifOrientationSegment(6);
  auto changed = [&good](size_t at, uint8_t value) {
    Bytes bytes = good;
    bytes.at(at) = value;
    return bytes;
  };
  // Offsets in `good`: "Exif\0\0" 0, byte order 6, 42 at 8, directory offset 10, entry count 14,
  // the entry at 16 (tag, type 18, count 20, value 24).
  const std::map<std::string, Bytes> damaged = {
      {"empty", {}},
      {"not EXIF", changed(0, 'X')},
      {"cut in the TIFF header", Bytes(good.begin(), good.begin() + 12)},
      {"cut in the entry", Bytes(good.begin(), good.begin() + 26)},
      {"unknown byte order", changed(6, 'X')},
      {"not 42", changed(8, 43)},
      {"directory beyond the end", changed(10, 0xF0)},
      {"more entries than there are",
       [] {
         Bytes bytes = ExifSegment(0x0100, 3, 1, 6, false);
         bytes.at(14) = 9;
         return bytes;
       }()},
      {"no orientation entry", ExifSegment(0x0100, 3, 1, 6, false)},
      {"orientation a rational", ExifSegment(0x0112, 5, 1, 6, false)},
      {"two values", ExifSegment(0x0112, 3, 2, 6, false)},
      {"orientation 0", ExifOrientationSegment(0)},
      {"orientation 9", ExifOrientationSegment(9)},
  };
  for (const auto& [name, bytes] : damaged)
    EXPECT_EQ(ExifOrientation(bytes.data(), bytes.size()), 0) << name;
}

TEST(OrientPicture, EachOrientationPutsTheCornersWhereItSays) {
  constexpr int WIDTH = 5, HEIGHT = 3;
  for (bool grey : {false, true}) {
    HGLOBAL stored = CreatePictureBlock(WIDTH, HEIGHT, grey);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(stored));
    // Every pixel different: its blue is its column, green its row, red 100 (grey: 10y + x).
    for (int y = 0; y < HEIGHT; ++y) {
      uint8_t* row = PictureRow(header, y);
      for (int x = 0; x < WIDTH; ++x) {
        if (grey) {
          row[x] = static_cast<uint8_t>(10 * y + x);
        } else {
          row[3 * x] = static_cast<uint8_t>(x);
          row[3 * x + 1] = static_cast<uint8_t>(y);
          row[3 * x + 2] = 100;
        }
      }
    }
    GlobalUnlock(stored);
    for (const ExifTurn& turn : EXIF_TURNS) {
      SCOPED_TRACE(std::to_string(turn.orientation) + (grey ? " grey" : " colour"));
      TrueColourPicture turned_picture;
      turned_picture.image = OrientPicture(stored, turn.orientation);
      TrueColourImage turned(std::move(turned_picture));
      ASSERT_TRUE(turned.ok());
      ASSERT_EQ(turned.width(), turn.exchanged ? HEIGHT : WIDTH);
      ASSERT_EQ(turned.height(), turn.exchanged ? WIDTH : HEIGHT);
      for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
          Position at = TurnedPosition(turn, x, y, WIDTH, HEIGHT);
          auto level = static_cast<uint8_t>(10 * y + x);
          std::array<uint8_t, 3> expected =
              grey ? std::array<uint8_t, 3>{level, level, level}
                   : std::array<uint8_t, 3>{100, uint8_t(y), uint8_t(x)};
          EXPECT_EQ(turned.Rgb(at.x, at.y), expected) << "stored " << x << ", " << y;
        }
      }
    }
    GlobalFree(stored);
  }
}

TEST(TrueColourErrors, AFatalErrorGivesTheLibrarysTextAndNoPicture) {
  Bytes jpeg = CjpegBytes(40, 30, "", "fatal.jpg");
  // A frame header that claims a sampling factor of 5.
  Bytes bogus = jpeg;
  for (size_t i = 2; i + 12 < bogus.size(); ++i)
    if (bogus[i] == 0xFF && bogus[i + 1] == 0xC0) bogus[i + 11] = 0x51;
  long blocks = BlocksInUse();
  TrueColourImage image = DecodeTrueColourBytes(bogus);
  EXPECT_FALSE(image.ok());
  EXPECT_EQ(image.picture().message, "test.jpg: Bogus sampling factors\n");
  EXPECT_EQ(BlocksInUse(), blocks);

  TrueColourImage missing = DecodeTrueColourPath("/nonexistent/folder/x.jpg");
  EXPECT_EQ(missing.picture().message, "Can't open /nonexistent/folder/x.jpg...\n");
  TrueColourImage empty = DecodeTrueColourBytes({});
  EXPECT_EQ(empty.picture().message, "test.jpg: Empty input file\n");
}

TEST(TrueColourErrors, AFileCutShortGivesThePictureAndTheLibrarysWarning) {
  Bytes jpeg = CjpegBytes(64, 48, "", "cut.jpg");
  // Half of the entropy-coded data goes.
  size_t scan = 0;
  for (size_t i = 0; i + 1 < jpeg.size() && scan == 0; ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) scan = i;
  jpeg.resize((scan + jpeg.size()) / 2);
  TrueColourImage image = DecodeTrueColourBytes(jpeg);
  ASSERT_TRUE(image.ok()) << image.picture().message;
  EXPECT_EQ(image.picture().warning, "Premature end of JPEG file");
  EXPECT_EQ(image.width(), 64);
}

TEST(TrueColourErrors, TooLargeAPictureIsRefusedBeforeAnythingIsAllocated) {
  Bytes grey = CjpegBytes(16, 16, "-grayscale", "giant-grey.jpg", 1);
  Bytes progressive = CjpegBytes(16, 16, "-sample 1x1 -progressive", "giant-progressive.jpg");
  TrueColourLimits viewer;
  viewer.largest_side = 32767;
  struct Case {
    Bytes bytes;
    TrueColourLimits limits;
    const char* message;
  };
  const Case cases[] = {
      {WithFrameSize(grey, 65500, 65500),
       {},
       "test.jpg: the 65500x65500 picture would take 4092 MiB, more than the 1024 MiB allowed\n"},
      // The picture fits; the coefficients of all the scans, six bytes a pixel, do not.
      {WithFrameSize(progressive, 14000, 14000),
       {},
       "test.jpg: decoding the 14000x14000 picture would take 1122 MiB, more than the 1024 MiB "
       "allowed\n"},
      {WithFrameSize(grey, 40000, 100), viewer,
       "test.jpg: the 40000x100 picture is larger than 32767 pixels each way\n"},
  };
  for (const Case& c : cases) {
    long requests = AllocationRequests();
    TrueColourImage image = DecodeTrueColourBytes(c.bytes, 0, 0, c.limits);
    EXPECT_FALSE(image.ok());
    EXPECT_EQ(image.picture().message, c.message);
    EXPECT_EQ(AllocationRequests(), requests);
  }
}

TEST(TrueColourErrors, APictureWithoutMemoryIsRefused) {
  Bytes jpeg = CjpegBytes(50, 20, "", "no-memory.jpg");
  FailNextAllocations(1);
  TrueColourImage image = DecodeTrueColourBytes(jpeg);
  FailAllocations(0, 0);
  EXPECT_FALSE(image.ok());
  EXPECT_EQ(image.picture().message, "test.jpg: out of memory for the 50x20 picture\n");
}

TEST(TrueColourErrors, ComponentsOfNoColourSpaceAreRefused) {
  JpegWriter two;
  two.Soi().DqtFlat(0, 1).StandardDht().Sof0(8, 8, {{1, 1, 1, 0}, {2, 1, 1, 0}});
  two.Sos({{1, 0x00, 0x10}, {2, 0x00, 0x10}});
  int16_t predictors[2] = {};
  two.Block(0x00, 0x10, DcOnly(0), &predictors[0]).Block(0x00, 0x10, DcOnly(0), &predictors[1]);
  two.FlushBits().Eoi();
  TrueColourImage image = DecodeTrueColourBytes(two.bytes());
  EXPECT_EQ(image.picture().message,
            "test.jpg: 2 components in no colour space that can be shown\n");
  // Tables and no frame.
  JpegWriter tables;
  tables.Soi().DqtFlat(0, 1).Eoi();
  EXPECT_EQ(DecodeTrueColourBytes(tables.bytes()).picture().message,
            "test.jpg has no picture...\n");
}

TEST(TrueColourErrors, TurningUprightCountsBothBlocksAgainstTheLimit) {
  // A few hundred bytes whose header claims a picture just under the limit, turned a quarter.
  Bytes small = CjpegBytes(16, 16, "", "claims.jpg");
  Bytes claims = WithApp1(WithFrameSize(small, 18900, 18900), ExifOrientationSegment(6));
  long requests = AllocationRequests();
  TrueColourImage turned =
      DecodeTrueColourBytes(claims, 0, SIZE_FULL, {}, "test.jpg", PictureStands::UPRIGHT);
  EXPECT_EQ(turned.picture().message,
            "test.jpg: the 18900x18900 picture would take 2044 MiB, more than the 1024 MiB "
            "allowed\n");
  EXPECT_EQ(AllocationRequests(), requests) << "refused before anything is allocated";

  // A picture and its turned copy within the limit, or not; standing as stored, one block.
  Bytes photo = CjpegBytes(100, 60, "", "turned-limit.jpg");
  size_t block = PictureBlockBytes(100, 60, false);
  TrueColourLimits limits;
  limits.picture_bytes = block * 3 / 2;
  for (uint16_t orientation : {1, 3, 6}) {
    Bytes file = WithApp1(photo, ExifOrientationSegment(orientation));
    TrueColourImage upright =
        DecodeTrueColourBytes(file, 0, SIZE_FULL, limits, "test.jpg", PictureStands::UPRIGHT);
    EXPECT_EQ(upright.ok(), orientation == 1) << orientation;
    TrueColourImage stored = DecodeTrueColourBytes(file, 0, SIZE_FULL, limits, "test.jpg");
    EXPECT_TRUE(stored.ok()) << orientation;
  }
  limits.picture_bytes = block * 2;
  TrueColourImage quarter =
      DecodeTrueColourBytes(WithApp1(photo, ExifOrientationSegment(6)), 0, SIZE_FULL, limits,
                            "test.jpg", PictureStands::UPRIGHT);
  ASSERT_TRUE(quarter.ok());
  EXPECT_EQ(quarter.width(), 60);
  EXPECT_EQ(quarter.picture().width, 60u);
  EXPECT_EQ(quarter.picture().file_width, 60u);
  EXPECT_EQ(GlobalBlocksInUse(), 1) << "the stored block freed once turned";
}

// A progressive script of 100 scans, cjpeg's own most: the DC of all three components, then
// one scan a coefficient, the luma's 63 and the first 36 of the next.
std::string HundredScans() {
  std::string path = TestFolder() + "/scans-100.txt";
  std::ofstream script(path);
  script << "0,1,2: 0 0 0 0;\n";
  for (int k = 1; k <= 63; ++k) script << "0: " << k << " " << k << " 0 0;\n";
  for (int k = 1; k <= 36; ++k) script << "1: " << k << " " << k << " 0 0;\n";
  return path;
}

// The file with `count` more scans before its EOI, each of the luma's AC coefficients and with no
// data, as a file made to keep a decoder busy has them.
Bytes WithEmptyScans(Bytes jpeg, int count) {
  const Bytes empty_scan = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3F, 0x00};
  Bytes scans;
  for (int i = 0; i < count; ++i) scans.insert(scans.end(), empty_scan.begin(), empty_scan.end());
  jpeg.insert(jpeg.end() - 2, scans.begin(), scans.end());
  return jpeg;
}

TEST(TrueColourErrors, AFileOfMoreScansThanAnyPictureNeedsIsRefused) {
  Bytes hundred = CjpegBytes(64, 48, "-scans " + HundredScans(), "scans-100.jpg");
  TrueColourImage decoded = DecodeTrueColourBytes(hundred);
  EXPECT_TRUE(decoded.ok()) << decoded.picture().message;
  long pictures = GlobalBlocksInUse();
  for (int more : {1, 2000}) {
    TrueColourImage refused = DecodeTrueColourBytes(WithEmptyScans(hundred, more));
    EXPECT_FALSE(refused.ok()) << more;
    EXPECT_EQ(refused.picture().message,
              "test.jpg: more than 100 scans, more than any picture needs\n");
  }
  EXPECT_EQ(GlobalBlocksInUse(), pictures);
}

TEST(TrueColourErrors, AnArithmeticFileWhoseDataEndsLongBeforeItsPictureSaysSo) {
  // A few hundred bytes of data for a frame that claims 1800 x 1800 pixels: the library's
  // arithmetic decoder fills the rest with nothing to say; Kestrix warns as its Huffman decoder
  // does.
  Bytes small = CjpegBytes(16, 16, "-arithmetic", "arith-small.jpg");
  TrueColourImage claimed = DecodeTrueColourBytes(WithFrameSize(small, 1800, 1800), 0, SIZE_FULL);
  ASSERT_TRUE(claimed.ok()) << claimed.picture().message;
  EXPECT_EQ(claimed.picture().warning, "Corrupt JPEG data: premature end of data segment");
  // Whole files, with restart markers too, say nothing.
  for (const char* options : {"-arithmetic", "-arithmetic -restart 1", "-arithmetic -sample 1x1"}) {
    TrueColourImage whole = DecodeTrueColourBytes(CjpegBytes(200, 130, options, "arith-whole.jpg"));
    EXPECT_EQ(whole.picture().warning, "") << options;
  }
}

TEST(TrueColourErrors, AStopAskedAtAProgressPointEndsTheDecodeAndFreesItsPicture) {
  Bytes progressive = CjpegBytes(320, 480, "-progressive", "stop-true-colour.jpg");
  RecordedProgress().clear();
  StopAtProgressCall(3);
  TrueColourImage stopped = DecodeTrueColourBytes(progressive);
  StopAtProgressCall(0);
  EXPECT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.picture().message, "test.jpg: the decode was stopped\n");
  EXPECT_EQ(RecordedProgress().size(), 3u) << "no progress after the stop";
  EXPECT_EQ(GlobalBlocksInUse(), 0);
  // The next decode forgets the request.
  EXPECT_TRUE(DecodeTrueColourBytes(progressive).ok());
}

// The percentages that the pump shows: those of its calls whose lines done are a multiple of 64.
std::vector<int> ShownPercentages() {
  std::vector<int> shown;
  for (const ProgressCall& call : RecordedProgress()) {
    int done = call.total - call.remaining;
    if (done % 64 == 0) shown.push_back(done * 100 / call.total);
  }
  return shown;
}

TEST(TrueColourProgress, APercentageOfAllPassesIsShownOnceEach) {
  // The library's own monitor, on one thread (the stripes show theirs in their own time).
  SetDecodeThreads(1);
  for (const char* options : {"-progressive", ""}) {
    SCOPED_TRACE(options);
    Bytes jpeg = CjpegBytes(320, 480, options, std::string("progress") + options + ".jpg");
    RecordedProgress().clear();
    ASSERT_TRUE(DecodeTrueColourBytes(jpeg).ok());
    std::vector<int> shown = ShownPercentages();
    ASSERT_GE(shown.size(), 20u);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end()) << "a repeat";
    EXPECT_GE(shown.back(), 90);
  }
  SetDecodeThreads(0);
}

TEST(TrueColourProgress, WorkDoneCountsEachPassAlike) {
  EXPECT_EQ(WorkDone(0, 2, 50, 100), 256);
  EXPECT_EQ(WorkDone(1, 2, 0, 100), 512);
  EXPECT_EQ(WorkDone(1, 2, 100, 100), 1024);
  // The library's estimate of a progressive file's scans can fall short.
  EXPECT_EQ(WorkDone(0, 2, 130, 100), 512);
  EXPECT_EQ(WorkDone(0, 0, 0, 0), 0);
}

}  // namespace
