// SPDX-License-Identifier: MIT
// Painting: the picture drawn one to one with its own colours, only where the update region
// asks, with one screen palette at a time; and the palette messages.
#include "platform/window/paint.h"
#include "platform/core/memory.h"
#include "platform/window/paint_records.h"
#include "platform/window/window_records.h"
#include "shell/display.h"
#include "shell/shell_state.h"
#include "tests/shell/viewer_fixture.h"

namespace {

using PaintTest = ViewerTest;

TEST_F(PaintTest, TheClientAreaShowsThePictureWithItsColours) {
  std::string path = PhotoFile("paint.jpg", 200, 150, "-sample 2x2");
  // The expected picture is decoded by the test itself and not taken from the viewer's bitmap, so
  // a mistake in decoding shows up as well as one in drawing.
  Image picture = DecodeFile(path, 0, SIZE_AUTO);
  Run(path.c_str());
  EXPECT_EQ(ClientRect().right, 200);
  EXPECT_EQ(ClientRect().bottom, 150);
  EXPECT_TRUE(ShowsPicture(picture, 0, 0));
}

TEST_F(PaintTest, APaintRedrawsOnlyTheUpdateRegion) {
  std::string path = PhotoFile("region.jpg", 120, 90);
  Image picture = DecodeFile(path, 0, SIZE_AUTO);
  headless::WhenIdle([] {
    ::Window* record = FindWindowRecord(Window());
    // Zero serves as the mark for "not painted": a painted pixel has 0xFF in its top byte, so even
    // black differs from it.
    std::fill(record->surface.pixels.begin(), record->surface.pixels.end(), 0u);
    // Right and bottom are exclusive, as in every RECT: columns 10 to 29 and rows 20 to 24, which
    // gives the 20 * 5 = 100 pixels counted below.
    RECT area = {10, 20, 30, 25};
    InvalidateRect(Window(), &area, FALSE);
    // Paints at once, within the step, and only the invalidated area; without erasing, nothing
    // else has reason to touch the cleared pixels.
    UpdateWindow(Window());
  });
  Run(path.c_str());
  int redrawn = 0;
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 120; ++x) {
      bool inside = x >= 10 && x < 30 && y >= 20 && y < 25;
      uint32_t pixel = headless::ClientPixel(Window(), x, y);
      EXPECT_EQ(pixel != 0, inside) << x << ", " << y;
      redrawn += inside && pixel != 0;
    }
  }
  EXPECT_EQ(redrawn, 20 * 5);
  // A pixel inside the area, compared with the picture's own at the same place: a partial paint
  // must not start from the picture's corner. Red, green and blue are packed as 0xFFRRGGBB.
  auto colour = picture.Colour(picture.At(12, 21));
  EXPECT_EQ(headless::ClientPixel(Window(), 12, 21),
            0xFF000000u | (colour[0] << 16) | (colour[1] << 8) | colour[2]);
}

TEST_F(PaintTest, EachPaintReplacesTheScreenPalette) {
  std::string path = AddGreyPicture("palette.jpg", 50, 40);
  for (int i = 1; i <= 3; ++i) {
    // The number is captured by value, since the steps run inside Run, when the loop is long over.
    headless::WhenIdle([i] {
      // A new first colour in the picture's table: the next paint's palette must have it.
      auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(display.image));
      // The colour table follows the header directly, biSize bytes from its start.
      auto* colours =
          reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(header) + header->biSize);
      // The third round writes 30, 60 and 90, so each round and each channel has a value of its
      // own, and swapped channels or a stale palette would be noticed.
      colours[0].rgbRed = static_cast<BYTE>(10 * i);
      colours[0].rgbGreen = static_cast<BYTE>(20 * i);
      colours[0].rgbBlue = static_cast<BYTE>(30 * i);
      GlobalUnlock(display.image);
      InvalidateRect(Window(), nullptr, FALSE);
      UpdateWindow(Window());
      EXPECT_EQ(GdiObjectsInUse(), 1) << "the previous palette is deleted";
      // A failed ASSERT leaves only this lambda, which is enough to keep the next line from using
      // a null palette.
      ASSERT_NE(display.screen_palette, nullptr);
      const PALETTEENTRY& first = display.screen_palette->entries.at(0);
      EXPECT_EQ(first.peRed, 10 * i);
      EXPECT_EQ(first.peGreen, 20 * i);
      EXPECT_EQ(first.peBlue, 30 * i);
    });
  }
  Run(path.c_str());
  EXPECT_EQ(headless::IdleStepsLeft(), 0u);
}

// A message, whether this window is named as its sender, and whether the whole client area must
// then be due for painting.
struct InvalidationCase {
  const char* name;
  UINT message;
  bool from_this_window;
  bool repaints;
};

// Realising a palette during a paint can itself send WM_PALETTECHANGED; answering the window's own
// message with another paint could go on without end, hence the one row that must not repaint.
const InvalidationCase INVALIDATION_CASES[] = {
    {"AnotherWindowsPalette", WM_PALETTECHANGED, false, true},
    {"OwnPalette", WM_PALETTECHANGED, true, false},
    {"Focus", WM_SETFOCUS, false, true},
};

class InvalidationTest : public ViewerTest,
                         public ::testing::WithParamInterface<InvalidationCase> {};

TEST_P(InvalidationTest, RepaintsWithoutErasing) {
  const InvalidationCase& c = GetParam();
  std::string path = AddGreyPicture("palette.jpg", 50, 40);
  headless::WhenIdle([&] {
    // WM_PALETTECHANGED carries the window that changed the palette in wParam; 0 stands for some
    // other window, and for WM_SETFOCUS it means that no window lost the focus.
    WPARAM sender = c.from_this_window ? reinterpret_cast<WPARAM>(Window()) : 0;
    // SendMessage returns after the window has handled the message, so the update area can be read
    // before a paint empties it.
    SendMessage(Window(), c.message, sender, 0);
    const ::Window* record = FindWindowRecord(Window());
    RECT client = ClientRect();
    bool whole = record->update.left == 0 && record->update.top == 0 &&
                 record->update.right == client.right && record->update.bottom == client.bottom;
    EXPECT_EQ(whole, c.repaints);
    // Holds for every row: the picture covers the old pixels itself, and erasing first would only
    // make it flicker.
    EXPECT_FALSE(record->update_erase);
  });
  Run(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Messages, InvalidationTest, ::testing::ValuesIn(INVALIDATION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
