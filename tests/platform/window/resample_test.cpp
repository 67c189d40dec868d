// SPDX-License-Identifier: MIT
// Smooth resampling, which the true-colour view's fit and zoom draw with: bilinear when
// enlarging, covered-area averages when shrinking, any part of the destination alone; and
// StretchDIBits, which draws 8-bit and 24-bit bitmaps with it into a window, clipped.
#include "platform/window/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <utility>

#include "platform/window/headless/headless.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"

namespace {

// One grey row resampled from `source` levels to `size` pixels.
std::vector<int> ResampleRow(const std::vector<int>& source, int size, int first = 0,
                             int count = -1) {
  if (count < 0) count = size;
  AxisWeights columns = SmoothAxis(static_cast<int>(source.size()), size, first, count);
  AxisWeights rows = SmoothAxis(1, 1, 0, 1);
  std::vector<uint32_t> out(count);
  ResampleSmoothly(
      columns, rows,
      [&](int, int from, int n, uint32_t* pixels) {
        for (int i = 0; i < n; ++i) pixels[i] = 0xFF000000u | (source[from + i] * 0x010101u);
      },
      out.data(), out.size());
  std::vector<int> levels;
  for (uint32_t pixel : out) levels.push_back(static_cast<int>(pixel & 0xFF));
  return levels;
}

struct RowCase {
  const char* name;
  std::vector<int> source;
  int size;
  std::vector<int> expected;
};

const RowCase ROW_CASES[] = {
    {"SameSize", {0, 90, 255}, 3, {0, 90, 255}},
    // Pixel centres: 0.5 / 2 - 0.5 = -0.25 (the first pixel), 0.25, 0.75, 1.25 (the last).
    {"TwiceAsLargeIsBilinear", {0, 255}, 4, {0, 64, 191, 255}},
    {"HalfIsTheAverageOfPairs", {0, 100, 200, 255}, 2, {50, 228}},
    // Two thirds: each output pixel covers one and a half input pixels.
    {"TwoThirdsWeighsPartPixels", {0, 90, 180}, 2, {30, 150}},
    {"OnePixelFromMany", {10, 20, 30, 40, 50}, 1, {30}},
    {"OnePixelToMany", {77}, 5, {77, 77, 77, 77, 77}},
};

class RowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowTest, ResamplesAsTheRuleSays) {
  EXPECT_EQ(ResampleRow(GetParam().source, GetParam().size), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, RowTest, ::testing::ValuesIn(ROW_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Resample, EachDestinationPixelsWeightsSumToOne) {
  for (auto [source, dest] : {std::pair{7, 3}, {3, 7}, {1000, 17}, {17, 1000}, {5, 5}, {2, 3}}) {
    AxisWeights axis = SmoothAxis(source, dest, 0, dest);
    ASSERT_EQ(axis.first.size(), size_t(dest));
    const float* weight = axis.weights.data();
    for (int d = 0; d < dest; ++d) {
      EXPECT_GE(axis.first[d], 0);
      EXPECT_LE(axis.first[d] + axis.count[d], source);
      float sum = std::accumulate(weight, weight + axis.count[d], 0.0f);
      weight += axis.count[d];
      EXPECT_NEAR(sum, 1.0f, 1e-5) << source << " to " << dest << ", pixel " << d;
    }
  }
}

TEST(Resample, APartOfTheDestinationEqualsTheSamePartOfTheWhole) {
  std::vector<int> source(37);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<int>(i * 7 % 256);
  for (int size : {11, 90}) {
    std::vector<int> whole = ResampleRow(source, size);
    std::vector<int> part = ResampleRow(source, size, 5, 4);
    EXPECT_EQ(part, std::vector<int>(whole.begin() + 5, whole.begin() + 9)) << size;
  }
}

// A picture large enough to be resampled in bands on several threads, shrunk and enlarged: each
// row equals that row resampled alone.
TEST(Resample, ALargeResampleEqualsItsRowsResampledOneByOne) {
  const int source_width = 1500, source_height = 1100;
  auto read = [](int row, int first, int count, uint32_t* pixels) {
    for (int i = 0; i < count; ++i) {
      uint32_t x = static_cast<uint32_t>(first + i), y = static_cast<uint32_t>(row);
      pixels[i] = 0xFF000000u | ((x * 7 + y) % 256) << 16 | ((x ^ y) % 256) << 8 | (x * y) % 251;
    }
  };
  for (auto [width, height] : {std::pair{700, 500}, std::pair{2100, 1600}}) {
    AxisWeights columns = SmoothAxis(source_width, width, 0, width);
    std::vector<uint32_t> whole(static_cast<size_t>(width) * height);
    ResampleSmoothly(columns, SmoothAxis(source_height, height, 0, height), read, whole.data(),
                     width);
    std::vector<uint32_t> row(width);
    for (int y = 0; y < height; ++y) {
      ResampleSmoothly(columns, SmoothAxis(source_height, height, y, 1), read, row.data(), width);
      ASSERT_TRUE(
          std::equal(row.begin(), row.end(), whole.begin() + static_cast<size_t>(y) * width))
          << width << "x" << height << " row " << y;
    }
  }
}

class StretchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    WNDCLASS window_class{};
    window_class.lpfnWndProc = DefWindowProc;
    window_class.hbrBackground = COLOR_WINDOW + 1;
    window_class.lpszClassName = "stretch";
    RegisterClass(&window_class);
    // A 40 x 30 client area: the frame is 4 each way and the caption 20 on this screen.
    window = CreateWindowEx(0, "stretch", "", WS_OVERLAPPEDWINDOW, 0, 0, 48, 58, nullptr, nullptr,
                            nullptr, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
  }
  void TearDown() override { headless::Reset(); }
  HWND window = nullptr;
};

// A 2 x 2 bitmap: black and white above, red and blue below; 24 bits (blue, green, red) or
// 8 bits through its colour table; rows bottom first, 4-byte aligned.
struct TinyBitmap {
  BITMAPINFOHEADER header{};
  RGBQUAD colours[4]{};
  std::vector<uint8_t> bits;
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(&header); }
};

TinyBitmap Bitmap(int bit_count) {
  TinyBitmap bitmap;
  bitmap.header.biSize = sizeof(BITMAPINFOHEADER);
  bitmap.header.biWidth = 2;
  bitmap.header.biHeight = 2;
  bitmap.header.biPlanes = 1;
  bitmap.header.biBitCount = static_cast<uint16_t>(bit_count);
  if (bit_count == 24) {
    bitmap.bits = {0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0};
  } else {
    bitmap.header.biClrUsed = 4;
    bitmap.colours[1] = {255, 255, 255, 0};
    bitmap.colours[2] = {0, 0, 255, 0};
    bitmap.colours[3] = {255, 0, 0, 0};
    bitmap.bits = {2, 3, 0, 0, 0, 1, 0, 0};
  }
  return bitmap;
}

int Stretch(HWND window, const TinyBitmap& bitmap, int x, int y, int width, int height,
            int x_source = 0, UINT usage = DIB_RGB_COLORS) {
  HDC dc = GetDC(window);
  int lines = StretchDIBits(dc, x, y, width, height, x_source, 0, 2, 2, bitmap.bits.data(),
                            bitmap.info(), usage, SRCCOPY);
  ReleaseDC(window, dc);
  return lines;
}

TEST_F(StretchTest, DrawsBothKindsOfBitmapScaledAndClipped) {
  for (int bit_count : {8, 24}) {
    TinyBitmap bitmap = Bitmap(bit_count);
    // 2 x 2 to 20 x 20 at (10, 5): the corners keep their colours.
    EXPECT_EQ(Stretch(window, bitmap, 10, 5, 20, 20), 2);
    EXPECT_EQ(headless::ClientPixel(window, 10, 5), 0xFF000000u) << bit_count;
    EXPECT_EQ(headless::ClientPixel(window, 29, 5), 0xFFFFFFFFu) << bit_count;
    EXPECT_EQ(headless::ClientPixel(window, 10, 24), 0xFFFF0000u) << bit_count;
    EXPECT_EQ(headless::ClientPixel(window, 29, 24), 0xFF0000FFu) << bit_count;
    // Row 9 of 20 is 0.45 of the way from the black centre to the red one: 0.45 * 255 = 115.
    EXPECT_EQ(headless::ClientPixel(window, 10, 14), 0xFF730000u) << bit_count;
    // Outside the target the window's own white stays.
    EXPECT_EQ(headless::ClientPixel(window, 9, 5), 0xFFFFFFFFu) << bit_count;
    // A target beyond the client area is drawn as far as the area goes.
    EXPECT_EQ(Stretch(window, bitmap, 30, 20, 100, 100), 2);
    EXPECT_EQ(headless::ClientPixel(window, 39, 29), 0xFF000000u) << bit_count;
  }
}

TEST_F(StretchTest, RefusesWhatItDoesNotDraw) {
  TinyBitmap bitmap = Bitmap(8);
  EXPECT_EQ(Stretch(window, bitmap, 0, 0, 0, 4), 0);
  EXPECT_EQ(Stretch(window, bitmap, 0, 0, 4, 4, 1), 0) << "a source rectangle beyond the bitmap";
  EXPECT_EQ(Stretch(window, bitmap, 0, 0, 4, 4, 0, DIB_PAL_COLORS), 0);
  bitmap.header.biBitCount = 4;
  EXPECT_EQ(Stretch(window, bitmap, 0, 0, 4, 4), 0);
  EXPECT_EQ(headless::ClientPixel(window, 0, 0), 0xFFFFFFFFu);
}

}  // namespace
