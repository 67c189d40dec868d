// SPDX-License-Identifier: MIT
// Files that the tests make with Debian's cjpeg from generated pictures, decoded by
// kestrix-decode. Where the layout decodes as the encoder meant it, the picture must be close to
// what Debian's djpeg makes of the same file; the layouts that are classified by their block
// counts alone must keep their size and layout and give the same bytes every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/support/bmp_image.h"
#include "tests/support/decoder_process.h"
#include "tests/support/pictures.h"
#include "tests/support/scratch_files.h"

namespace {

struct CjpegFile {
  std::string name;  // file name, also the test's name
  int width, height, channels;
  std::string options;  // for cjpeg
  std::string layout;   // the caption's layout text
  bool restarts = false;
};

// Names the file in test listings.
void PrintTo(const CjpegFile& file, std::ostream* out) {
  *out << file.name;
}

// Encodes each file once for the whole test program.
const std::string& Encoded(const CjpegFile& file) {
  static std::map<std::string, std::string> paths;
  auto found = paths.find(file.name);
  if (found != paths.end()) return found->second;
  Picture picture = GeneratePicture(file.width, file.height, file.channels);
  return paths[file.name] = EncodeWithCjpeg(picture, file.options, file.name);
}

std::string NameOf(const std::string& file) {
  std::string name = file;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

int CountRestartMarkers(const std::vector<uint8_t>& bytes) {
  int count = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] >= 0xD0 && bytes[i + 1] <= 0xD7) ++count;
  }
  return count;
}

void ExpectRestartMarkersIfAsked(const CjpegFile& file) {
  if (file.restarts) {
    EXPECT_GT(CountRestartMarkers(ReadFileBytes(Encoded(file))), 0) << "cjpeg wrote no RST";
  }
}

std::string Summary(const CjpegFile& file, int width, int height, bool half) {
  return file.name + " " + std::to_string(width) + "x" + std::to_string(height) + " " +
         file.layout + (half ? " shrinked 2x" : "") + "\n";
}

// Decodes to a BMP file with kestrix-decode, checking the summary line of the same decode.
BmpImage DecodeToBmp(const CjpegFile& file, bool half, bool grey, const std::string& suffix = "") {
  std::vector<std::string> options;
  if (grey) options.push_back("--gray");
  options.insert(options.end(), {"--size", half ? "half" : "full"});
  std::vector<std::string> summary_arguments = options;
  summary_arguments.push_back(Encoded(file));
  DecoderRun summary = RunDecoder(summary_arguments);
  int width = half ? (file.width + 1) / 2 : file.width;
  int height = half ? (file.height + 1) / 2 : file.height;
  EXPECT_EQ(summary.out, Summary(file, width, height, half)) << summary.err;

  std::string output =
      ScratchPath(file.name + (half ? ".half" : ".full") + (grey ? ".grey" : "") + suffix + ".bmp");
  std::vector<std::string> arguments = summary_arguments;
  arguments.push_back(output);
  DecoderRun run = RunDecoder(arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  BmpImage bmp = ReadBmp(output);
  std::remove(output.c_str());
  EXPECT_TRUE(bmp.complete());
  EXPECT_EQ(bmp.width(), width);
  EXPECT_EQ(bmp.height(), height);
  return bmp;
}

struct Difference {
  double max = 0, mean = 0;
};

// The colours that the picture shows: each pixel's palette entry, as grey levels (`channels` 1)
// or red, green, blue.
Picture ShownPicture(const BmpImage& bmp, int channels) {
  Picture shown{bmp.width(), bmp.height(), channels, {}};
  int not_grey = 0;
  for (int y = 0; y < bmp.height(); ++y) {
    for (int x = 0; x < bmp.width(); ++x) {
      std::array<uint8_t, 3> colour = bmp.Colour(bmp.At(x, y));
      if (colour[0] != colour[1] || colour[1] != colour[2]) ++not_grey;
      shown.samples.insert(shown.samples.end(), colour.begin(), colour.begin() + channels);
    }
  }
  if (channels == 1) {
    EXPECT_EQ(not_grey, 0) << "pixels of colour in a grey picture";
  }
  return shown;
}

// Grey levels against djpeg's, pixel by pixel.
Difference GreyDifference(const Picture& shown, const Picture& reference) {
  Difference difference;
  double sum = 0;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      double d = std::abs(shown.At(x, y, 0) - reference.At(x, y, 0));
      difference.max = std::max(difference.max, d);
      sum += d;
    }
  }
  difference.mean = sum / (static_cast<double>(shown.width) * shown.height);
  return difference;
}

// The extreme levels of each channel of the colour cube: a colour beyond them can only be shown
// at that level.
constexpr int CUBE_LOW[3] = {21, 16, 26}, CUBE_HIGH[3] = {235, 240, 230};

// Dithered colours against djpeg's, as averages over cells of `cell` x `cell` pixels that lie
// wholly inside the picture: the ordered dither evens out over a cell.
Difference CellDifference(const Picture& shown, const Picture& reference, int cell) {
  Difference difference;
  double sum = 0;
  int count = 0;
  for (int top = 0; top + cell <= shown.height; top += cell) {
    for (int left = 0; left + cell <= shown.width; left += cell) {
      for (int c = 0; c < 3; ++c) {
        double d = 0;
        for (int y = top; y < top + cell; ++y) {
          for (int x = left; x < left + cell; ++x) {
            d += shown.At(x, y, c) -
                 std::clamp<int>(reference.At(x, y, c), CUBE_LOW[c], CUBE_HIGH[c]);
          }
        }
        d = std::abs(d) / (cell * cell);
        difference.max = std::max(difference.max, d);
        sum += d;
        ++count;
      }
    }
  }
  difference.mean = count > 0 ? sum / count : 0;
  return difference;
}

// How far a picture may be from djpeg's. Measured: at full size grey levels differ by at most 6
// (mean 1.0) and the colour averages of 4x4 cells by at most 14 (mean 2.2). At half size, where
// the 4x4 transform keeps less of the detail's contrast than djpeg's reduced transform, grey
// levels differ by up to 45 at hard edges (mean 3.6) and the colour averages of 2x2 cells by up
// to 46 (mean 6.5). Blocks transposed, Cb and Cr swapped or chroma one block off give maxima
// near 100 and more.
struct Bounds {
  double max, mean;
};
constexpr Bounds GREY_FULL{12, 2.0}, GREY_HALF{64, 5.5};
constexpr Bounds COLOUR_FULL{24, 3.5}, COLOUR_HALF{64, 9.0};

void ExpectWithin(const Difference& difference, const Bounds& bounds) {
  EXPECT_LE(difference.max, bounds.max);
  EXPECT_LE(difference.mean, bounds.mean);
}

// Layouts that decode as the encoder meant them. The generated pictures are 203 x 141 (no
// multiple of 8 or 16) unless the name says otherwise.
const CjpegFile AS_MEANT[] = {
    {"grey.jpg", 203, 141, 1, "", " Y "},
    {"grey-restart-2-rows.jpg", 203, 141, 1, "-restart 2", " Y ", true},
    {"grey-restart-1-block.jpg", 203, 141, 1, "-restart 1B", " Y ", true},
    {"444.jpg", 203, 141, 3, "-sample 1x1", "444"},
    {"444-192x128.jpg", 192, 128, 3, "-sample 1x1", "444"},
    {"444-restart-5-blocks.jpg", 203, 141, 3, "-sample 1x1 -restart 5B", "444", true},
    {"422.jpg", 203, 141, 3, "-sample 2x1", "422"},
    {"422-192x128.jpg", 192, 128, 3, "-sample 2x1", "422"},
    {"422-restart-1-block.jpg", 203, 141, 3, "-sample 2x1 -restart 1B", "422", true},
    {"420.jpg", 203, 141, 3, "", "411"},
    {"420-192x128.jpg", 192, 128, 3, "", "411"},
    {"420-restart-1-row.jpg", 203, 141, 3, "-restart 1", "411", true},
    {"420-restart-7-blocks.jpg", 203, 141, 3, "-restart 7B", "411", true},
};

// One comparison: a file, a size and colour or grey output.
struct Comparison {
  CjpegFile file;
  bool half, grey;
};

void PrintTo(const Comparison& comparison, std::ostream* out) {
  *out << comparison.file.name << (comparison.half ? " half" : " full")
       << (comparison.grey ? " grey" : "");
}

std::vector<Comparison> Comparisons() {
  std::vector<Comparison> comparisons;
  for (const CjpegFile& file : AS_MEANT) {
    for (bool half : {false, true}) {
      comparisons.push_back({file, half, false});
      if (file.channels == 3) comparisons.push_back({file, half, true});
    }
  }
  return comparisons;
}

std::string ComparisonName(const ::testing::TestParamInfo<Comparison>& info) {
  return NameOf(info.param.file.name) + (info.param.half ? "_half" : "_full") +
         (info.param.grey ? "_grey" : "");
}

class CjpegAsMeantTest : public ::testing::TestWithParam<Comparison> {};

TEST_P(CjpegAsMeantTest, IsCloseToDjpeg) {
  const Comparison& comparison = GetParam();
  const CjpegFile& file = comparison.file;
  ExpectRestartMarkersIfAsked(file);
  BmpImage bmp = DecodeToBmp(file, comparison.half, comparison.grey);
  std::string djpeg_options = comparison.grey || file.channels == 1 ? "-grayscale" : "-nosmooth";
  if (comparison.half) djpeg_options += " -scale 1/2";
  Picture reference = DecodeWithDjpeg(Encoded(file), djpeg_options);
  ASSERT_EQ(reference.width, bmp.width());
  ASSERT_EQ(reference.height, bmp.height());

  if (comparison.grey || file.channels == 1) {
    ExpectWithin(GreyDifference(ShownPicture(bmp, 1), reference),
                 comparison.half ? GREY_HALF : GREY_FULL);
  } else {
    // Half size needs the finer cells to see where a 4x4 block's chroma samples go.
    ExpectWithin(CellDifference(ShownPicture(bmp, 3), reference, comparison.half ? 2 : 4),
                 comparison.half ? COLOUR_HALF : COLOUR_FULL);
  }
}

INSTANTIATE_TEST_SUITE_P(Cjpeg, CjpegAsMeantTest, ::testing::ValuesIn(Comparisons()),
                         ComparisonName);

// Layouts that are classified by their block counts alone (1x2 luma as 422, 4x1 luma as 411).
// Their pictures come out scrambled, but with the frame's size and the classified layout, and the
// same bytes from every decode.
const CjpegFile BY_BLOCK_COUNTS[] = {
    {"440.jpg", 203, 141, 3, "-sample 1x2", "422"},
    {"440-restart-3-blocks.jpg", 203, 141, 3, "-sample 1x2 -restart 3B", "422", true},
    {"4x1.jpg", 203, 141, 3, "-sample 4x1", "411"},
};

class CjpegByBlockCountsTest : public ::testing::TestWithParam<CjpegFile> {};

TEST_P(CjpegByBlockCountsTest, KeepsSizeAndLayoutAndGivesTheSameBytes) {
  const CjpegFile& file = GetParam();
  ExpectRestartMarkersIfAsked(file);
  for (bool half : {false, true}) {
    for (bool grey : {false, true}) {
      SCOPED_TRACE(std::string(half ? "half" : "full") + (grey ? " grey" : " colour"));
      BmpImage first = DecodeToBmp(file, half, grey, ".first");
      BmpImage second = DecodeToBmp(file, half, grey, ".second");
      EXPECT_TRUE(first.bytes == second.bytes);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cjpeg, CjpegByBlockCountsTest, ::testing::ValuesIn(BY_BLOCK_COUNTS),
                         [](const auto& info) { return NameOf(info.param.name); });

// 4x1 luma in 160 x 100: the 13 block rows are rounded up to 14 for the classified layout, so the
// decoder asks for more MCUs than the file holds and meets its end.
TEST(CjpegByBlockCounts, FourByOneLumaWithAnOddBlockRowCountEndsEarly) {
  const CjpegFile file{"4x1-160x100.jpg", 160, 100, 3, "-sample 4x1", "411"};
  DecoderRun run = RunDecoder({Encoded(file)});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Unexpected EOF " + Encoded(file) + "...\n");
  EXPECT_EQ(run.out, "");
}

// Automatic size halves the frames wider than 1100 or higher than 900 pixels, and then writes
// exactly what half size writes; the others exactly what full size writes.
TEST(CjpegAutoSize, HalvesOnlyFramesWiderThan1100OrHigherThan900) {
  struct Case {
    int width, height;
    bool half;
  };
  for (const Case& c :
       {Case{1100, 16, false}, Case{1101, 16, true}, Case{16, 900, false}, Case{16, 901, true}}) {
    std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(size);
    const CjpegFile file{"grey-" + size + ".jpg", c.width, c.height, 1, "", " Y "};
    int width = c.half ? (c.width + 1) / 2 : c.width;
    int height = c.half ? (c.height + 1) / 2 : c.height;
    EXPECT_EQ(RunDecoder({Encoded(file)}).out, Summary(file, width, height, c.half));

    std::string automatic = ScratchPath(file.name + ".auto.bmp");
    std::string chosen = ScratchPath(file.name + ".chosen.bmp");
    EXPECT_EQ(RunDecoder({Encoded(file), automatic}).status, 0);
    EXPECT_EQ(RunDecoder({"--size", c.half ? "half" : "full", Encoded(file), chosen}).status, 0);
    BmpImage bmp = ReadBmp(automatic);
    EXPECT_EQ(bmp.width(), width);
    EXPECT_EQ(bmp.height(), height);
    EXPECT_TRUE(bmp.bytes == ReadFileBytes(chosen));
  }
}

}  // namespace
