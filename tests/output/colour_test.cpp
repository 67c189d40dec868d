// SPDX-License-Identifier: MIT
// Colour conversion and the four ordered-dither tables.
#include <gtest/gtest.h>

#include <map>

#include "output/colour.h"
#include "tests/support/writer_fixture.h"

namespace {

class ColourTest : public ::testing::Test {
 protected:
  // A colour image fills the colour-cube index tables.
  void SetUp() override { image_ = StartPicture(8, 8, LAYOUT_444, false, false); }
  Image image_;
};

template <size_t N>
std::array<int16_t, N> Entries(const int16_t* plane, int first, int step = 1) {
  std::array<int16_t, N> values;
  for (size_t i = 0; i < N; ++i) values[i] = plane[first + static_cast<int>(i) * step];
  return values;
}

TEST(DitherTables, TellingRows) {
  using Row8 = std::array<int16_t, 8>;
  EXPECT_EQ(Entries<8>(Dither8x8.plane[0], 0),
            (Row8{-1344, 21, -1002, 362, -1258, 106, -917, 448}));
  EXPECT_EQ(Entries<8>(Dither8x8.plane[1], 0), (Row8{-1008, 16, -752, 272, -944, 80, -688, 336}));
  EXPECT_EQ(Entries<8>(Dither8x8.plane[2], 0),
            (Row8{-1612, 25, -1203, 435, -1510, 128, -1100, 537}));
  EXPECT_EQ(Entries<8>(Dither8x8.plane[0], 56),
            (Row8{1344, -21, 1002, -362, 1258, -106, 917, -448}));
  EXPECT_EQ(Entries<8>(Dither16x8.plane[0], 0),
            (Row8{-1354, 10, -1013, 352, -1269, 96, -928, 437}));
  EXPECT_EQ(Entries<8>(Dither16x8.plane[0], 64),
            (Row8{-1312, 53, -970, 394, -1226, 138, -885, 480}));
  using Row4 = std::array<int16_t, 4>;
  EXPECT_EQ(Entries<4>(Dither8x4.plane[0], 0), (Row4{-1322, 42, -981, 384}));
  EXPECT_EQ(Entries<4>(Dither8x4.plane[0], 16), (Row4{-1237, 128, -896, 469}));
  const Row4 red_rows[4] = {{-1280, 85, -938, 426},
                            {768, -597, 1109, -256},
                            {-768, 597, -1109, 256},
                            {1280, -85, 938, -426}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Entries<4>(Dither4x4.plane[0], 4 * i), red_rows[i]);
  EXPECT_EQ(Entries<4>(Dither4x4.plane[1], 12), (Row4{960, -64, 704, -320}));
  EXPECT_EQ(Entries<4>(Dither4x4.plane[2], 12), (Row4{1536, -102, 1126, -512}));
}

TEST(DitherTables, TheIrregularCellsOfTheSixteenByEightMatrix) {
  // Row 1, column 9 holds 24, row 6, column 1 holds 31 and row 2, column 5 holds 32, where the
  // pattern of the other cells would have 34, 91 and 92; the offsets follow the matrix as it is.
  EXPECT_EQ(Dither16x8.plane[0][64 + 8 * 1 + 1], DitherOffset(24, 128, 6));
  EXPECT_EQ(Dither16x8.plane[0][8 * 6 + 1], DitherOffset(31, 128, 6));
  EXPECT_EQ(Dither16x8.plane[2][8 * 2 + 5], DitherOffset(32, 128, 5));
}

TEST(DitherTables, EveryOffsetFollowsTheRuleWithinHalfAStep) {
  // ((M + 1/2) / N - 1/2) of a step 256 / L, times 64: strictly inside half a step.
  const int levels[3] = {6, 8, 5};
  for (int c = 0; c < 3; ++c) {
    int half_step = 64 * 128 / levels[c];
    for (int16_t v : Dither8x8.plane[c]) EXPECT_LT(std::abs(v), half_step);
    for (int16_t v : Dither16x8.plane[c]) EXPECT_LT(std::abs(v), half_step);
  }
  EXPECT_EQ(DitherOffset(0, 64, 6), -1344);
  EXPECT_EQ(DitherOffset(63, 64, 6), 1344);
  EXPECT_EQ(DitherOffset(32, 64, 6), 21);
}

TEST_F(ColourTest, WhiteAndBlackInEveryCell) {
  for (int i = 0; i < 64; ++i) {
    int dr = Dither8x8.plane[0][i], dg = Dither8x8.plane[1][i], db = Dither8x8.plane[2][i];
    EXPECT_EQ(ConvertPixel(127, 0, 0, dr, dg, db), 239);
    EXPECT_EQ(ConvertPixel(-128, 0, 0, dr, dg, db), 0);
    EXPECT_EQ(ConvertPixel(-52, -43, 127, dr, dg, db), 200);  // about pure red
  }
}

TEST_F(ColourTest, MidGreyOverTheEightByEightCells) {
  auto index = [](int cell) {
    return ConvertPixel(0, 0, 0, Dither8x8.plane[0][cell], Dither8x8.plane[1][cell],
                        Dither8x8.plane[2][cell]);
  };
  EXPECT_EQ(index(0), 96);    // channels 107, 112, 102
  EXPECT_EQ(index(56), 142);  // channels 149, 143, 153
  std::map<int, int> counts;
  for (int cell = 0; cell < 64; ++cell) ++counts[index(cell)];
  EXPECT_EQ(counts, (std::map<int, int>{{96, 1}, {97, 31}, {142, 32}}));
}

TEST_F(ColourTest, ChromaTermsAndSaturationAfterTheDivision) {
  // Red from Cr 90, green -21 Cb - 46 Cr, blue 113 Cb, scale 64, floor division.
  ChromaTerms terms = ChromaTermsOf(10, -20);
  EXPECT_EQ(terms.red, -1800);
  EXPECT_EQ(terms.green, -210 + 920);
  EXPECT_EQ(terms.blue, 1130);
  // y 0, cb 10, cr -20: red (8192 - 1800) >> 6 = 99, green (8192 + 710) >> 6 = 139,
  // blue (8192 + 1130) >> 6 = 145: bins 2, 4, 2.
  EXPECT_EQ(ConvertPixel(0, 10, -20, 0, 0, 0), 80 + 20 + 2);
  // Far outside the nominal ranges the channels still saturate the right way.
  EXPECT_EQ(ConvertPixel(30000, 0, 0, 0, 0, 0), 239);
  EXPECT_EQ(ConvertPixel(-30000, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(ConvertPixel(300, -300, 300, 0, 0, 0), 200 + 35 + 0);
}

}  // namespace
