// SPDX-License-Identifier: MIT
#include "output/colour.h"
#include "output/colour_cube.h"

namespace {

// The index matrices, row 0 at the top of a block.
constexpr uint8_t BAYER_8X8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

// Used exactly as it has always been, including the cells that depart from the pattern.
constexpr uint8_t MATRIX_16X8[8][16] = {
    {0, 64, 16, 80, 4, 68, 20, 84, 2, 66, 18, 82, 6, 70, 22, 86},
    {96, 32, 112, 48, 100, 36, 116, 52, 98, 24, 114, 50, 102, 38, 118, 54},
    {24, 88, 8, 72, 28, 32, 12, 76, 26, 90, 10, 74, 30, 94, 14, 78},
    {120, 56, 104, 40, 124, 60, 108, 44, 122, 58, 106, 42, 126, 62, 110, 46},
    {3, 67, 19, 83, 7, 71, 23, 87, 1, 65, 17, 81, 5, 69, 21, 85},
    {99, 35, 119, 51, 103, 69, 115, 55, 97, 33, 113, 49, 101, 67, 117, 53},
    {27, 31, 11, 75, 31, 95, 15, 79, 25, 89, 9, 73, 29, 93, 13, 77},
    {123, 59, 107, 43, 127, 63, 111, 47, 121, 57, 105, 41, 125, 61, 109, 45},
};

constexpr uint8_t BAYER_4X4[4][4] = {
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
};

// Cell [i][j] of the 8x4 matrix: each half interleaves the 4x4 matrix with its neighbour.
constexpr int Matrix8x4(int i, int j) {
  return 2 * BAYER_4X4[i][j % 4] + j / 4;
}

// Fills the planes of a table whose matrix is `wide` cells across and `high` down, split into
// halves of `half_width` columns that follow one another in each plane.
template <int CELLS, typename Cell>
constexpr DitherTable<CELLS> BuildTable(int wide, int high, int half_width, Cell cell) {
  DitherTable<CELLS> table{};
  int halves = wide / half_width;
  for (int channel = 0; channel < 3; ++channel) {
    int index = 0;
    for (int h = 0; h < halves; ++h) {
      for (int i = 0; i < high; ++i) {
        for (int j = 0; j < half_width; ++j) {
          table.plane[channel][index++] = static_cast<int16_t>(
              DitherOffset(cell(i, h * half_width + j), CELLS, CUBE_LEVELS[channel]));
        }
      }
    }
  }
  return table;
}

constexpr DitherTable<64> DITHER_8X8 =
    BuildTable<64>(8, 8, 8, [](int i, int j) { return int{BAYER_8X8[i][j]}; });
constexpr DitherTable<128> DITHER_16X8 =
    BuildTable<128>(16, 8, 8, [](int i, int j) { return int{MATRIX_16X8[i][j]}; });
constexpr DitherTable<32> DITHER_8X4 = BuildTable<32>(8, 4, 4, Matrix8x4);
constexpr DitherTable<16> DITHER_4X4 =
    BuildTable<16>(4, 4, 4, [](int i, int j) { return int{BAYER_4X4[i][j]}; });

}  // namespace

const DitherTable<64>& Dither8x8 = DITHER_8X8;
const DitherTable<128>& Dither16x8 = DITHER_16X8;
const DitherTable<32>& Dither8x4 = DITHER_8X4;
const DitherTable<16>& Dither4x4 = DITHER_4X4;
