// SPDX-License-Identifier: MIT
// The eight writers, driven MCU by MCU over whole pictures: every stored pixel is checked against
// the picture-level rule (its luma and chroma samples and the dither cell of its row and column
// from the picture's top-left corner), then the edge cases of clipping and of the MCU grid.
#include <gtest/gtest.h>

#include <functional>

#include "output/block_store.h"
#include "output/colour.h"
#include "output/writers.h"
#include "tests/support/recorded_progress.h"
#include "tests/support/writer_fixture.h"

namespace {

struct WriterCase {
  const char* name;
  uint8_t layout;
  bool half;
  int mcu_width, mcu_height;  // in output pixels
  int luma_blocks;
};

const WriterCase WRITERS[] = {
    {"grey", LAYOUT_Y, false, 8, 8, 1},          {"grey_half", LAYOUT_Y, true, 4, 4, 1},
    {"colour444", LAYOUT_444, false, 8, 8, 1},   {"colour444_half", LAYOUT_444, true, 4, 4, 1},
    {"colour422", LAYOUT_422, false, 16, 8, 2},  {"colour422_half", LAYOUT_422, true, 8, 4, 2},
    {"colour411", LAYOUT_411, false, 16, 16, 4}, {"colour411_half", LAYOUT_411, true, 8, 8, 4},
};

// Samples of one MCU as the writers receive them.
using McuBlocks = std::array<int16_t, 6 * 64>;

McuBlocks RandomMcu(uint32_t* seed) {
  McuBlocks blocks;
  for (int16_t& v : blocks) {
    *seed = *seed * 1664525u + 1013904223u;
    v = static_cast<int16_t>(static_cast<int>(*seed >> 23) - 256);  // -256..255: some overshoot
  }
  return blocks;
}

// The samples that serve the pixel at (x, y) of an MCU: its luma and its chroma pair.
struct PixelSamples {
  int y, cb, cr;
};

PixelSamples SamplesOf(const WriterCase& w, const McuBlocks& b, int x, int y) {
  int d = w.half ? 4 : 8;
  int luma_block = 0;
  if (w.luma_blocks >= 2 && x >= d) luma_block += 1;
  if (w.luma_blocks == 4 && y >= d) luma_block += 2;
  int luma = b[64 * luma_block + 8 * (y % d) + x % d];
  int chroma_base = 64 * w.luma_blocks;
  int chroma_element = 8 * y + x;
  if (w.layout == LAYOUT_422) chroma_element = 8 * y + x / 2;
  if (w.layout == LAYOUT_411) chroma_element = 8 * (y / 2) + x / 2;
  return {luma, b[chroma_base + chroma_element], b[chroma_base + 64 + chroma_element]};
}

// The dither offsets of the cell at picture row `row`, column `col` for this writer.
std::array<int, 3> DitherOf(const WriterCase& w, int row, int col) {
  std::array<int, 3> d{};
  for (int c = 0; c < 3; ++c) {
    if (w.layout == LAYOUT_444 && !w.half) d[c] = Dither8x8.plane[c][8 * (row % 8) + col % 8];
    if (w.layout == LAYOUT_444 && w.half) d[c] = Dither4x4.plane[c][4 * (row % 4) + col % 4];
    if (w.layout == LAYOUT_422 && !w.half) {
      d[c] = Dither16x8.plane[c][64 * (col % 16 / 8) + 8 * (row % 8) + col % 8];
    }
    if (w.layout == LAYOUT_422 && w.half)
      d[c] = Dither8x4.plane[c][16 * (col % 8 / 4) + 4 * (row % 4) + col % 4];
    if (w.layout == LAYOUT_411 && !w.half) d[c] = Dither8x8.plane[c][8 * (row % 8) + col % 8];
    if (w.layout == LAYOUT_411 && w.half) d[c] = Dither8x8.plane[c][8 * (row % 4) + col % 8];
  }
  return d;
}

int ExpectedIndex(const WriterCase& w, bool grey, const PixelSamples& s, int row, int col) {
  if (grey) return GreyIndex(static_cast<int16_t>(s.y));
  std::array<int, 3> d = DitherOf(w, row, col);
  return ConvertPixel(s.y, s.cb, s.cr, d[0], d[1], d[2]);
}

// Writes a whole picture MCU by MCU with random samples; returns the MCUs in order.
std::vector<McuBlocks> WritePicture(const WriterCase& w, uint16_t width, uint16_t height, bool grey,
                                    Image* image) {
  *image = StartPicture(width, height, w.layout, w.half, grey);
  McuWriter* writer = SelectMcuWriter(w.layout, w.half);
  std::vector<McuBlocks> mcus;
  uint32_t seed = 2024;
  while (!decoder.output.picture_done) {
    mcus.push_back(RandomMcu(&seed));
    McuBlocks working = mcus.back();
    writer(&decoder.output, working.data());
  }
  return mcus;
}

class WriterRuleTest : public ::testing::TestWithParam<WriterCase> {};

TEST_P(WriterRuleTest, EveryPixelFollowsThePictureRule) {
  const WriterCase& w = GetParam();
  for (bool grey : {false, true}) {
    if (w.layout == LAYOUT_Y && !grey) continue;
    // Odd sizes: the last MCU column and row are clipped.
    for (auto [width, height] : {std::pair<uint16_t, uint16_t>{53, 37}, {48, 32}}) {
      SCOPED_TRACE(testing::Message() << width << "x" << height << (grey ? " grey" : " colour"));
      Image image;
      std::vector<McuBlocks> mcus = WritePicture(w, width, height, grey, &image);
      int out_width = w.half ? (width + 1) / 2 : width,
          out_height = w.half ? (height + 1) / 2 : height;
      int across = decoder.output.padded_width / w.mcu_width;
      ASSERT_EQ(image.width(), out_width);
      for (int row = 0; row < out_height; ++row) {
        for (int col = 0; col < out_width; ++col) {
          const McuBlocks& mcu = mcus.at((row / w.mcu_height) * across + col / w.mcu_width);
          PixelSamples s = SamplesOf(w, mcu, col % w.mcu_width, row % w.mcu_height);
          ASSERT_EQ(image.At(col, row), ExpectedIndex(w, grey, s, row, col)) << col << "," << row;
        }
      }
      // The fill bytes at the end of each row stay 0.
      std::vector<uint8_t> block = image.Block();
      for (int r = 0; r < out_height; ++r) {
        for (int x = out_width; x < image.stride(); ++x)
          ASSERT_EQ(block[1064 + r * image.stride() + x], 0);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterRuleTest, ::testing::ValuesIn(WRITERS),
                         [](const ::testing::TestParamInfo<WriterCase>& info) {
                           return info.param.name;
                         });

struct GridCase {
  const char* name;
  uint16_t width, height;
  uint8_t layout;
  bool half;
  std::vector<int> progress;  // out_y of every progress call
  int mcus;                   // writer calls until picture_done
};

class McuGridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(McuGridTest, StepsTheGridAndReportsProgressBetweenRows) {
  const GridCase& c = GetParam();
  Image image = StartPicture(c.width, c.height, c.layout, c.half, c.layout == LAYOUT_Y);
  McuWriter* writer = SelectMcuWriter(c.layout, c.half);
  RecordedProgress().clear();
  McuBlocks blocks{};
  int calls = 0;
  while (!decoder.output.picture_done && calls < 10000) {
    writer(&decoder.output, blocks.data());
    ++calls;
  }
  EXPECT_EQ(calls, c.mcus);
  std::vector<int> remaining;
  for (const ProgressCall& call : RecordedProgress()) {
    remaining.push_back(call.remaining);
    EXPECT_EQ(call.total, decoder.frame.image_height);
  }
  EXPECT_EQ(remaining, c.progress);
}

std::vector<int> Steps(int first, int last, int step) {
  std::vector<int> values;
  for (int v = first; v >= last; v -= step) values.push_back(v);
  return values;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, McuGridTest,
    ::testing::Values(GridCase{"height_5", 8, 5, LAYOUT_Y, false, {}, 1},
                      GridCase{"height_8", 24, 8, LAYOUT_Y, false, {}, 3},
                      GridCase{"width_17", 17, 16, LAYOUT_Y, false, {0}, 6},
                      GridCase{"height_100", 8, 100, LAYOUT_Y, false, Steps(84, -4, 8), 13},
                      GridCase{"half_height_9", 8, 9, LAYOUT_Y, true, {-3}, 2},
                      GridCase{"layout411_height_8", 16, 8, LAYOUT_411, false, {}, 1},
                      GridCase{"layout411_height_20", 16, 20, LAYOUT_411, false, {-12}, 2},
                      GridCase{"layout411_half_height_20", 16, 20, LAYOUT_411, true, {-6}, 2},
                      GridCase{"layout422_height_3", 32, 3, LAYOUT_422, false, {}, 2}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return info.param.name; });

// The rows and columns of a picture that one writer call stored: pixels that changed from 0xEE.
std::vector<std::pair<int, int>> StoredBy(uint16_t width, uint16_t height, uint8_t layout,
                                          bool half, int calls_before, Image* image) {
  *image = StartPicture(width, height, layout, half, true);
  std::vector<uint8_t> untouched;
  McuWriter* writer = SelectMcuWriter(layout, half);
  McuBlocks blocks{};
  for (int i = 0; i < calls_before; ++i) writer(&decoder.output, blocks.data());
  int out_width = half ? (width + 1) / 2 : width, out_height = half ? (height + 1) / 2 : height;
  for (int r = 0; r < out_height; ++r) {
    for (int x = 0; x < out_width; ++x)
      decoder.output.image_bits[r * decoder.output.row_stride + x] = 0xEE;
  }
  writer(&decoder.output, blocks.data());
  std::vector<std::pair<int, int>> stored;
  for (int row = 0; row < out_height; ++row) {
    for (int col = 0; col < out_width; ++col) {
      if (image->At(col, row) != 0xEE) stored.push_back({col, row});
    }
  }
  return stored;
}

std::vector<std::pair<int, int>> Rect(int left, int top, int right, int bottom) {
  std::vector<std::pair<int, int>> cells;
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) cells.push_back({col, row});
  }
  return cells;
}

TEST(Clipping, BlocksOnTheRightAndBottomEdges) {
  Image image;
  // Height 5: block rows 0 to 4 fill image rows 4 to 0 (picture rows 0 to 4).
  EXPECT_EQ(StoredBy(8, 5, LAYOUT_Y, false, 0, &image), Rect(0, 0, 7, 4));
  // Width 17: the third block of a row stores only column 16.
  EXPECT_EQ(StoredBy(17, 8, LAYOUT_Y, false, 2, &image), Rect(16, 0, 16, 7));
  // Height 100: the 13th row stores block rows 0 to 3 into the picture's last four rows.
  EXPECT_EQ(StoredBy(8, 100, LAYOUT_Y, false, 12, &image), Rect(0, 96, 7, 99));
  // Half size, height 9: output height 5; the second row fills only the last row.
  EXPECT_EQ(StoredBy(8, 9, LAYOUT_Y, true, 1, &image), Rect(0, 4, 3, 4));
  // 2x2 luma, height 8: the upper blocks fill all eight rows, the lower ones fall outside.
  EXPECT_EQ(StoredBy(16, 8, LAYOUT_411, false, 0, &image), Rect(0, 0, 15, 7));
  // 2x2 luma, height 20: the second row stores four rows of the upper blocks only.
  EXPECT_EQ(StoredBy(16, 20, LAYOUT_411, false, 1, &image), Rect(0, 16, 15, 19));
  EXPECT_EQ(StoredBy(16, 20, LAYOUT_411, true, 1, &image), Rect(0, 8, 7, 9));
  // 4:2:2 width 20: the second MCU's left block stores columns 16 to 19, its right block nothing.
  EXPECT_EQ(StoredBy(20, 8, LAYOUT_422, false, 1, &image), Rect(16, 0, 19, 7));
  // 4:2:2 half size, width 9: output width 5; the right block stores only column 4.
  EXPECT_EQ(StoredBy(9, 8, LAYOUT_422, true, 0, &image), Rect(0, 0, 4, 3));
  // 2x2 luma width 24: the second MCU's left blocks fill columns 16 to 23.
  EXPECT_EQ(StoredBy(24, 16, LAYOUT_411, false, 1, &image), Rect(16, 0, 23, 15));
  // 4:4:4 width 10: the second MCU stores columns 8 and 9.
  EXPECT_EQ(StoredBy(10, 8, LAYOUT_444, false, 1, &image), Rect(8, 0, 9, 7));
}

TEST(Clipping, AWriterCalledAfterTheLastRowStoresNothing) {
  Image image;
  EXPECT_TRUE(StoredBy(16, 16, LAYOUT_411, false, 1, &image).empty());
  EXPECT_EQ(decoder.output.picture_done, 1);
}

TEST(GreyPath, ChromaDoesNotReachTheGreyPixels) {
  for (uint8_t layout : {LAYOUT_444, LAYOUT_422, LAYOUT_411}) {
    McuBlocks blocks{};
    for (int i = 0; i < 4 * 64; ++i) blocks[i] = static_cast<int16_t>(i % 200 - 100);
    McuBlocks other = blocks;
    int luma = layout == LAYOUT_444 ? 1 : layout == LAYOUT_422 ? 2 : 4;
    for (int i = 64 * luma; i < 64 * (luma + 2); ++i)
      other[i] = static_cast<int16_t>(i * 7 % 300 - 150);
    Image a = StartPicture(16, 16, layout, false, true);
    SelectMcuWriter(layout, false)(&decoder.output, blocks.data());
    Image b = StartPicture(16, 16, layout, false, true);
    SelectMcuWriter(layout, false)(&decoder.output, other.data());
    EXPECT_EQ(a.Block(), b.Block()) << int{layout};
  }
}

TEST(GreyIndices, SaturateAndHalve) {
  const std::pair<int16_t, int> cases[] = {{127, 127}, {-128, 0}, {0, 64}, {-300, 0},
                                           {400, 127}, {1, 64},   {2, 65}, {32767, 0}};
  // 32767 + 128 wraps in 16 bits like every addition of the level shift.
  for (auto [sample, index] : cases) EXPECT_EQ(GreyIndex(sample), index) << sample;
  std::array<int16_t, 64> block{};
  block.fill(400);
  ToGreyIndices4x4(block.data());
  EXPECT_EQ(block[0], 127);
  EXPECT_EQ(block[4], 400);  // outside the corner: untouched
}

TEST(Colour411, OneChromaSampleColoursATwoByTwoPatch) {
  McuBlocks blocks{};
  McuBlocks changed = blocks;
  changed[4 * 64 + 8 * 3 + 5] = 100;  // Cb row 3, column 5: picture rows 6-7, columns 10-11
  Image a = StartPicture(16, 16, LAYOUT_411, false, false);
  SelectMcuWriter(LAYOUT_411, false)(&decoder.output, blocks.data());
  Image b = StartPicture(16, 16, LAYOUT_411, false, false);
  SelectMcuWriter(LAYOUT_411, false)(&decoder.output, changed.data());
  std::vector<std::pair<int, int>> differ;
  for (int row = 0; row < 16; ++row) {
    for (int col = 0; col < 16; ++col) {
      if (a.At(col, row) != b.At(col, row)) differ.push_back({col, row});
    }
  }
  EXPECT_EQ(differ, Rect(10, 6, 11, 7));
}

}  // namespace
