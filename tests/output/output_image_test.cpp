// SPDX-License-Identifier: MIT
// The output image: size rule, geometry, header, palettes, colour-cube index tables and the
// bitmap helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "output/output_image.h"
#include "tests/support/writer_fixture.h"

namespace {

// Checks the block that an output image is built in: a 40-byte header, 256 four-byte palette
// entries, then rows padded to a multiple of four bytes. Some tests call CreateOutputImage
// directly; others go through StartPicture, which also leaves the output position in the shared
// decoder and, for colour, fills the index tables, so those values must be read before another
// picture starts. The bitmap helpers are tested on a bare header without any image.
BITMAPINFOHEADER Header(const Image& image) {
  BITMAPINFOHEADER header;
  // Copying the bytes out avoids reading the header through a pointer that may not be aligned for
  // it.
  std::memcpy(&header, image.Block().data(), sizeof header);
  return header;
}

TEST(OutputImage, AutomaticSizeHalvesOnlyPicturesBeyondTheLimits) {
  // The last column is 1 where the picture must be halved. Mode 0x80 gives the automatic result:
  // 16 x 16 stays full, while 1200 x 16 is halved because its width exceeds 1100.
  const std::tuple<uint16_t, uint16_t, uint8_t, int> cases[] = {
      {1100, 900, SIZE_AUTO, 0}, {1101, 900, SIZE_AUTO, 1}, {1100, 901, SIZE_AUTO, 1},
      {5000, 10, SIZE_FULL, 0},  {16, 16, SIZE_HALF, 1},    {16, 16, 0x80, 0},
      {1200, 16, 0x80, 1}};
  for (auto [width, height, mode, half] : cases) {
    ImageFrame frame{width,
                     height,
                     LAYOUT_Y,
                     static_cast<uint16_t>((width + 7) / 8),
                     static_cast<uint16_t>((height + 7) / 8),
                     1};
    // The argument works both ways: it carries the requested mode in and holds the decision
    // afterwards, zero for full size.
    uint8_t half_size = mode;
    OutputCursor cursor{};
    Image image(CreateOutputImage(frame, &half_size, &cursor));
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(half_size != 0, half != 0) << width << "x" << height << " " << int{mode};
    // Halving rounds up, so width 1101 becomes 551.
    EXPECT_EQ(image.width(), half ? (width + 1) / 2 : width);
  }
}

TEST(OutputImage, GeometryAndHeader) {
  struct Case {
    uint16_t width, height;
    uint8_t layout;
    bool half;
    int stride, out_y, padded_width;
  };
  // The expected out_y is the output height minus the MCU height in output pixels, so it is
  // negative when the picture is shorter than one MCU: 3 - 4 = -1 in the first case. For 100 x 20
  // halved with 2x2 luma the output is 50 x 10: stride 52, out_y 10 - 8 = 2, and width padded to
  // whole 8-pixel MCUs, 56.
  const Case cases[] = {
      {7, 5, LAYOUT_Y, true, 4, -1, 4},  // 4 x 3
      {1, 1, LAYOUT_Y, false, 4, -7, 8},
      {4, 8, LAYOUT_Y, false, 4, 0, 8},
      {5, 8, LAYOUT_Y, false, 8, 0, 8},
      {9, 9, LAYOUT_Y, true, 8, 1, 8},
      {16, 16, LAYOUT_411, false, 16, 0, 16},
      {100, 20, LAYOUT_411, true, 52, 2, 56},
      {640, 480, LAYOUT_422, false, 640, 472, 640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " half " << c.half);
    Image image = StartPicture(c.width, c.height, c.layout, c.half, c.layout == LAYOUT_Y);
    ASSERT_TRUE(image.ok());
    int width = c.half ? (c.width + 1) / 2 : c.width,
        height = c.half ? (c.height + 1) / 2 : c.height;
    EXPECT_EQ(decoder.output.row_stride, c.stride);
    EXPECT_EQ(decoder.output.out_y, c.out_y);
    EXPECT_EQ(decoder.output.out_x, 0);
    EXPECT_EQ(decoder.output.padded_width, c.padded_width);
    EXPECT_EQ(decoder.output.output_width, width);
    EXPECT_EQ(decoder.output.output_height, height);
    const BITMAPINFOHEADER h = Header(image);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, width);
    EXPECT_EQ(h.biHeight, height);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(h.biSizeImage, static_cast<uint32_t>(c.stride * height));
    EXPECT_EQ(h.biXPelsPerMeter, 0);
    EXPECT_EQ(h.biClrUsed, 256u);
    EXPECT_EQ(h.biClrImportant, 0u);
    // 1064 is the 40-byte header plus 256 palette entries of 4 bytes.
    EXPECT_EQ(image.Block().size(), 1064u + static_cast<size_t>(c.stride) * height);
  }
}

TEST(OutputImage, ThePictureTooLargeForSixteenBitsIsOutOfMemory) {
  // Each pair has at least one side above 32767, the largest signed 16-bit value.
  for (auto [width, height] :
       {std::pair<uint16_t, uint16_t>{32768, 16}, {16, 40000}, {65535, 65535}}) {
    ImageFrame frame{width,
                     height,
                     LAYOUT_Y,
                     static_cast<uint16_t>((width + 7) / 8),
                     static_cast<uint16_t>((height + 7) / 8),
                     1};
    uint8_t half_size = SIZE_FULL;
    OutputCursor cursor{};
    EXPECT_EQ(CreateOutputImage(frame, &half_size, &cursor), nullptr) << width << "x" << height;
    // The decoder tells it so, at the frame header.
    JpegWriter jpeg;
    // The stream holds no scan, so the error has to arise without any picture data being decoded.
    jpeg.Soi().DqtFlat(0, 1).StandardDht().Sof0(width, height, {{1, 1, 1, 0}}).Eoi();
    Image image = DecodeBytes(Bytes(jpeg.bytes()));
    EXPECT_FALSE(image.ok());
    EXPECT_EQ(decoder.ErrorText, "out of memory...\n");
  }
}

TEST(OutputImage, ColourCubeEntriesAndTheBytesNothingWrites) {
  Image image = StartPicture(8, 8, LAYOUT_444, false, false);
  EXPECT_EQ(image.Colour(0), (std::array<uint8_t, 3>{21, 16, 26}));
  // An entry's index is 40 * red + 5 * green + blue, so 125 is red level 3, green level 1, blue
  // level 0.
  EXPECT_EQ(image.Colour(125), (std::array<uint8_t, 3>{149, 48, 26}));
  EXPECT_EQ(image.Colour(239), (std::array<uint8_t, 3>{235, 240, 230}));
  std::vector<uint8_t> block = image.Block();
  for (int i = 0; i < 256; ++i) EXPECT_EQ(block[40 + 4 * i + 3], 0) << "reserved byte " << i;
  // The cube takes 6 * 8 * 5 = 240 entries; the remaining 16 stay black.
  for (int i = 240; i < 256; ++i) EXPECT_EQ(image.Colour(i), (std::array<uint8_t, 3>{0, 0, 0}));
  // Each level is the rounded middle of its bin: red bins are 256 / 6 wide, so level 3 is 3.5 *
  // 42.67, about 149.
  const int red[] = {21, 64, 107, 149, 192, 235}, green[] = {16, 48, 80, 112, 144, 176, 208, 240},
            blue[] = {26, 77, 128, 179, 230};
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 8; ++g) {
      for (int b = 0; b < 5; ++b) {
        auto expected =
            std::array<uint8_t, 3>{static_cast<uint8_t>(red[r]), static_cast<uint8_t>(green[g]),
                                   static_cast<uint8_t>(blue[b])};
        ASSERT_EQ(image.Colour(40 * r + 5 * g + b), expected);
      }
    }
  }
}

TEST(OutputImage, GreyRamp) {
  Image image = StartPicture(8, 8, LAYOUT_Y, false, true);
  EXPECT_EQ(image.Colour(0), (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(image.Colour(64), (std::array<uint8_t, 3>{128, 128, 128}));
  EXPECT_EQ(image.Colour(127), (std::array<uint8_t, 3>{254, 254, 254}));
  // Entries hold twice their index in eight bits, so 128 wraps to 0 and 254 gives 508 - 256 = 252.
  // Grey pixels use only indices 0 to 127.
  EXPECT_EQ(image.Colour(128), (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(image.Colour(254), (std::array<uint8_t, 3>{252, 252, 252}));
  // The last entry departs from the doubling, which would give 254 here.
  EXPECT_EQ(image.Colour(255), (std::array<uint8_t, 3>{0, 0, 0}));
}

TEST(CubeIndexTables, BinsOfEachChannel) {
  // The image is created for its side effect of filling the three tables.
  Image image = StartPicture(8, 8, LAYOUT_444, false, false);
  // A red value v falls in bin v * 6 / 256, rounded down, and the table stores 40 times the bin:
  // 42 * 6 = 252 gives bin 0, 43 * 6 = 258 gives bin 1. Green uses 8 bins in steps of 5, blue 5
  // bins in steps of 1.
  EXPECT_EQ(red_part[42], 0);
  EXPECT_EQ(red_part[43], 40);
  EXPECT_EQ(red_part[85], 40);
  EXPECT_EQ(red_part[86], 80);
  EXPECT_EQ(red_part[213], 160);
  EXPECT_EQ(red_part[214], 200);
  EXPECT_EQ(green_part[31], 0);
  EXPECT_EQ(green_part[32], 5);
  EXPECT_EQ(green_part[255], 35);
  EXPECT_EQ(blue_part[51], 0);
  EXPECT_EQ(blue_part[52], 1);
  EXPECT_EQ(blue_part[204], 3);
  EXPECT_EQ(blue_part[205], 4);
  // The parts are stored premultiplied, so their plain sum is the palette index; the largest is
  // 200 + 35 + 4.
  EXPECT_EQ(red_part[255] + green_part[255] + blue_part[255], 239);
  // Each cube level lies inside its own bin.
  for (int r = 0; r < 6; ++r) EXPECT_EQ(red_part[CubeLevelValue(r, 6)], 40 * r);
  for (int g = 0; g < 8; ++g) EXPECT_EQ(green_part[CubeLevelValue(g, 8)], 5 * g);
  for (int b = 0; b < 5; ++b) EXPECT_EQ(blue_part[CubeLevelValue(b, 5)], b);
}

TEST(DibHelpers, ColourCountPaletteSizeAndPixelAddress) {
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = 5;
  header.biHeight = 3;
  header.biBitCount = 8;
  header.biClrUsed = 256;
  EXPECT_EQ(DibColourCount(&header), 256);
  EXPECT_EQ(DibPaletteSize(&header), 1024);
  // Only the address is computed, as no pixels follow this header. Width 5 pads to a stride of 8,
  // so row 1 adds 8 and column 2 adds 2, with rows counted in memory order.
  EXPECT_EQ(DibPixelAddress(&header, 2, 1) - reinterpret_cast<uint8_t*>(&header),
            40 + 1024 + 8 + 2);
  // With biClrUsed at zero the count comes from the bit depth: 2 to the power of 4 or 1, and no
  // palette at 24 bits.
  header.biClrUsed = 0;
  header.biBitCount = 4;
  EXPECT_EQ(DibColourCount(&header), 16);
  header.biBitCount = 1;
  EXPECT_EQ(DibColourCount(&header), 2);
  header.biBitCount = 24;
  EXPECT_EQ(DibColourCount(&header), 0);
}

}  // namespace
