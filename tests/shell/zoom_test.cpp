// SPDX-License-Identifier: MIT
// Fit to window and zoom in the true-colour view, on a picture of four flat quadrants whose
// seams show where the picture lies and how large it is: the item and the keys, greyed and
// inert in the 1.1 view; a fit that shrinks a large picture into the window and follows the
// window's resizes; + and - around the centre, 1 back to the exact pixels, 0 to fit; Ctrl+wheel
// around the pointer; smooth seams; full screen; and new pictures.
#include <cstdlib>
#include <filesystem>

#include "platform/window/menu.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/user_input.h"
#include "platform/window/window_records.h"
#include "shell/display.h"
#include "shell/folder_pictures.h"
#include "shell/shell_state.h"
#include "shell/view_scale.h"
#include "shell/viewer_state.h"
#include "tests/shell/viewer_fixture.h"
#include "tests/support/pictures.h"
#include "tests/support/true_colour_pictures.h"

namespace {

using Rgb = std::array<uint8_t, 3>;
constexpr Rgb RED = {200, 30, 30}, GREEN = {30, 200, 30}, BLUE = {30, 30, 200},
              LIGHT = {220, 220, 220}, WHITE = {255, 255, 255}, BLACK = {0, 0, 0};

// A picture whose seams lie at a third of its width and of its height: red, green above; blue
// and light grey below. Stored 4:4:4 at quality 100, so that its flat blocks decode exactly.
std::string QuadrantFile(const std::string& name, int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.channels = 3;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb& colour =
          y < height / 3 ? (x < width / 3 ? RED : GREEN) : (x < width / 3 ? BLUE : LIGHT);
      picture.samples.insert(picture.samples.end(), colour.begin(), colour.end());
    }
  }
  return EncodeWithCjpeg(picture, "-quality 100 -sample 1x1", name);
}

::testing::AssertionResult Shows(int x, int y, const Rgb& colour) {
  uint32_t pixel = headless::ClientPixel(ViewerTest::Window(), x, y);
  int shown[3] = {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
  for (int i = 0; i < 3; ++i)
    if (std::abs(shown[i] - colour[i]) > 3)
      return ::testing::AssertionFailure()
             << "client pixel (" << x << ", " << y << ") is " << std::hex << pixel;
  return ::testing::AssertionSuccess();
}

// Whether the picture is shown `width` x `height` pixels large at (left, top): each quadrant
// holds its colour two pixels inside its edges, and the background shows beyond.
::testing::AssertionResult ShowsQuadrants(int left, int top, int width, int height,
                                          const Rgb& background = WHITE) {
  int seam_x = left + width / 3, seam_y = top + height / 3;
  int right = left + width - 1, bottom = top + height - 1;
  const std::pair<std::array<int, 2>, Rgb> probes[] = {
      {{left + 2, top + 2}, RED},        {{seam_x - 3, seam_y - 3}, RED},
      {{seam_x + 3, top + 2}, GREEN},    {{right - 2, seam_y - 3}, GREEN},
      {{left + 2, seam_y + 3}, BLUE},    {{seam_x - 3, bottom - 2}, BLUE},
      {{seam_x + 3, seam_y + 3}, LIGHT}, {{right - 2, bottom - 2}, LIGHT},
      {{left - 1, top + 2}, background}, {{right + 1, bottom - 2}, background},
      {{left + 2, top - 1}, background}, {{right - 2, bottom + 1}, background},
  };
  RECT client = ViewerTest::ClientRect();
  for (const auto& [at, colour] : probes) {
    auto [x, y] = at;
    if (x < 0 || y < 0 || x >= client.right || y >= client.bottom) continue;
    if (auto shown = Shows(x, y, colour); !shown) return shown;
  }
  return ::testing::AssertionSuccess();
}

class ZoomTest : public ViewerTest {
 protected:
  // As for a user who has unticked Fit to window: new pictures at their size unless asked.
  void SetUp() override {
    ViewerTest::SetUp();
    viewer.zoom_to_window_option = 0;
  }
  int RunInTrueColour(const std::string& path) {
    viewer.true_colour_option = 1;
    return Run(path.c_str());
  }
  static bool Greyed(UINT command) {
    return GetMenuState(GetMenu(Window()), command, MF_BYCOMMAND) & MF_GRAYED;
  }
};

TEST_F(ZoomTest, TheItemFollowsTrueColourAndTheKeysLeaveThe11ViewAsItIs) {
  std::string path = QuadrantFile("view11.jpg", 120, 90);
  Image picture = DecodeFile(path, 0, SIZE_AUTO);
  std::vector<bool> greyed;
  headless::WhenIdle([&] {
    const std::vector<MenuItem>& items = GetMenu(Window())->items.at(1).popup->items;
    EXPECT_EQ(items.back().text, "Fit to &window");
    EXPECT_EQ(items.back().id, CMD_ZOOM_TO_WINDOW);
    EXPECT_EQ(items[items.size() - 2].id, CMD_TRUE_COLOUR);
    greyed.push_back(Greyed(CMD_ZOOM_TO_WINDOW));
    EXPECT_FALSE(UserChoseMenuItem(Window(), CMD_ZOOM_TO_WINDOW));
    for (UINT key : {UINT{VK_OEM_PLUS}, UINT{'0'}, UINT{VK_OEM_MINUS}}) Key(key);
    UserTurnedWheel(Window(), WHEEL_DELTA, MK_CONTROL, false);
  });
  headless::WhenIdle([&] {
    EXPECT_TRUE(ShowsPicture(picture, 0, 0));
    EXPECT_EQ(view_scale.scale, 1.0);
  });
  Choose(CMD_TRUE_COLOUR);
  headless::WhenIdle([&] { greyed.push_back(Greyed(CMD_ZOOM_TO_WINDOW)); });
  Choose(CMD_TRUE_COLOUR);
  headless::WhenIdle([&] { greyed.push_back(Greyed(CMD_ZOOM_TO_WINDOW)); });
  Run(path.c_str());
  EXPECT_EQ(greyed, (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(Checked(CMD_ZOOM_TO_WINDOW));
}

TEST_F(ZoomTest, FitShrinksALargePictureIntoTheWindowAndFollowsItsResizes) {
  // At full size 2000 x 1000, into the 968 x 672 client area the window may take: 968 x 484.
  std::string path = QuadrantFile("large.jpg", 2000, 1000);
  Choose(CMD_ZOOM_TO_WINDOW);
  Choose(CMD_FULL_SIZE);
  Choose(CMD_REDRAW);
  headless::WhenIdle([path] {
    EXPECT_TRUE(Checked(CMD_ZOOM_TO_WINDOW));
    EXPECT_EQ(Caption(), "large.jpg " + PlaceInFolderText(path) + " 2000x1000 4:4:4 48% - Kestrix");
    EXPECT_EQ(ClientRect().right, 968);
    EXPECT_EQ(ClientRect().bottom, 484);
    EXPECT_EQ(ScrollBar(SB_HORZ), (Bar{0, 0, 0}));
    EXPECT_EQ(ScrollBar(SB_VERT), (Bar{0, 0, 0}));
    EXPECT_TRUE(ShowsQuadrants(0, 0, 968, 484));
    // A client area of 600 x 352: the picture 600 x 300, centred from top to bottom.
    UserResizedWindow(Window(), 608, 400);
  });
  headless::WhenIdle([] {
    EXPECT_EQ(ScrollBar(SB_VERT), (Bar{0, 0, 0}));
    EXPECT_TRUE(ShowsQuadrants(0, 26, 600, 300));
    // Taller than wide: 300 x 150 across the middle.
    UserResizedWindow(Window(), 308, 548);
  });
  headless::WhenIdle([] { EXPECT_TRUE(ShowsQuadrants(0, 175, 300, 150)); });
  RunInTrueColour(path);
  EXPECT_EQ(headless::IdleStepsLeft(), 0u);
}

TEST_F(ZoomTest, PlusAndMinusZoomAroundTheCentreOneGivesTheExactPixelsAndZeroFits) {
  std::string path = QuadrantFile("zoom.jpg", 300, 210);
  TrueColourImage exact = DecodeTrueColourPath(path);
  Choose(CMD_ZOOM_TO_WINDOW);  // fitting at first, so that + leaves it
  KeyWhenIdle(VK_OEM_PLUS);
  headless::WhenIdle([] {
    // The picture no longer follows the window; the menu's choice, for new pictures, stays.
    EXPECT_FALSE(view_scale.zoomed_to_window);
    EXPECT_TRUE(Checked(CMD_ZOOM_TO_WINDOW));
    EXPECT_NEAR(view_scale.scale, 1.4142, 1e-3);
    // 424 x 297 in a window still 300 x 210 (less the scroll bars): the picture's point at the
    // centre, (150, 105), stays there, so its seams land at (100 - 150) * 1.41 + 150 = 79 and
    // (70 - 105) * 1.41 + 105 = 55.
    EXPECT_EQ(ClientRect().right, 300 - 16);
    EXPECT_EQ(ClientRect().bottom, 210 - 16);
    EXPECT_TRUE(Shows(76, 52, RED));
    EXPECT_TRUE(Shows(82, 52, GREEN));
    EXPECT_TRUE(Shows(76, 58, BLUE));
    EXPECT_TRUE(Shows(82, 58, LIGHT));
    EXPECT_EQ(ScrollBar(SB_HORZ).max, 424 - 284);
    Key(VK_OEM_MINUS);
    Key(VK_OEM_MINUS);
  });
  headless::WhenIdle([] {
    // 212 x 148 centred in the 300 x 210 client area, the bars gone.
    EXPECT_NEAR(view_scale.scale, 0.7071, 1e-3);
    EXPECT_EQ(ScrollBar(SB_HORZ), (Bar{0, 0, 0}));
    EXPECT_TRUE(ShowsQuadrants(44, 31, 212, 148));
    Key('1');
  });
  headless::WhenIdle([&] {
    EXPECT_EQ(view_scale.scale, 1.0);
    for (int y : {0, 69, 70, 209})
      for (int x : {0, 99, 100, 299})
        EXPECT_EQ(headless::ClientPixel(Window(), x, y), PixelOf(exact.Rgb(x, y)));
    UserResizedWindow(Window(), 608, 468);  // a client area of 600 x 420
    Key('0');
  });
  headless::WhenIdle([] {
    EXPECT_TRUE(view_scale.zoomed_to_window);
    EXPECT_EQ(view_scale.scale, 2.0);
    EXPECT_TRUE(ShowsQuadrants(0, 0, 600, 420));
    // Smooth: across the seam from red to green the colours blend.
    uint32_t seam = headless::ClientPixel(Window(), 199, 50);
    EXPECT_GT(seam >> 16 & 0xFF, 30u) << std::hex << seam;
    EXPECT_LT(seam >> 16 & 0xFF, 200u) << std::hex << seam;
  });
  RunInTrueColour(path);
  EXPECT_EQ(headless::IdleStepsLeft(), 0u);
}

// A picture that exactly fills the window, zoomed in and back to 100 % by steps: both bars go
// again (the size message of the first bar that goes, with the other still there, is not taken
// for the window's), and the client area is the picture's once more.
TEST_F(ZoomTest, ZoomedInAndBackAPictureThatFillsTheWindowHasNoBarLeft) {
  std::string path = QuadrantFile("zoom-back.jpg", 640, 426);
  KeyWhenIdle(VK_OEM_PLUS);
  headless::WhenIdle([] {
    EXPECT_GT(ScrollBar(SB_HORZ).max, 0);
    EXPECT_GT(ScrollBar(SB_VERT).max, 0);
    Key(VK_OEM_MINUS);
  });
  headless::WhenIdle([] {
    EXPECT_EQ(view_scale.scale, 1.0);
    EXPECT_EQ(ScrollBar(SB_HORZ), (Bar{0, 0, 0}));
    EXPECT_EQ(ScrollBar(SB_VERT), (Bar{0, 0, 0}));
    EXPECT_EQ(ClientRect().right, 640);
    EXPECT_EQ(ClientRect().bottom, 426);
    EXPECT_TRUE(ShowsQuadrants(0, 0, 640, 426));
  });
  RunInTrueColour(path);
  EXPECT_EQ(headless::IdleStepsLeft(), 0u);
}

TEST_F(ZoomTest, CtrlWheelZoomsAroundThePointer) {
  std::string path = QuadrantFile("wheel.jpg", 300, 210);
  headless::WhenIdle([] {
    // Around (40, 30): the seams land at (100 - 40) * 1.41 + 40 = 125 and (70 - 30) * 1.41 + 30
    // = 87.
    UserTurnedWheelAt(Window(), WHEEL_DELTA, MK_CONTROL, false, 40, 30);
  });
  headless::WhenIdle([] {
    EXPECT_NEAR(view_scale.scale, 1.4142, 1e-3);
    EXPECT_TRUE(Shows(122, 84, RED));
    EXPECT_TRUE(Shows(128, 90, LIGHT));
    // Half a notch back and half again: the first scale, the picture where it was.
    UserTurnedWheelAt(Window(), -WHEEL_DELTA / 2, MK_CONTROL, false, 40, 30);
    UserTurnedWheelAt(Window(), -WHEEL_DELTA / 2, MK_CONTROL, false, 40, 30);
  });
  headless::WhenIdle([] {
    EXPECT_EQ(view_scale.scale, 1.0);
    EXPECT_TRUE(ShowsQuadrants(0, 0, 300, 210));
    // Zooming out stops at 1/16.
    UserTurnedWheelAt(Window(), -20 * WHEEL_DELTA, MK_CONTROL, false, 0, 0);
  });
  headless::WhenIdle([] { EXPECT_NEAR(view_scale.scale, 1.0 / 16, 1e-9); });
  RunInTrueColour(path);
  EXPECT_EQ(headless::IdleStepsLeft(), 0u);
}

TEST_F(ZoomTest, AZoomedPictureScrollsAndDragsAsAnyLargePicture) {
  std::string path = QuadrantFile("drag.jpg", 300, 210);
  KeyWhenIdle(VK_OEM_PLUS);
  KeyWhenIdle(VK_OEM_PLUS);  // 600 x 420 in a 284 x 194 client area
  headless::WhenIdle([] {
    Key(VK_HOME);
    UserScrolled(Window(), SB_HORZ, SB_THUMBPOSITION, 0);
    UserPressedMouse(Window(), 100, 100, MK_LBUTTON);
    UserMovedMouse(Window(), 50, 60, MK_LBUTTON);
    Key(VK_DOWN);
  });
  headless::WhenIdle([] {
    EXPECT_EQ(display.hscroll_pos, 50);
    EXPECT_EQ(display.vscroll_pos, 40 + 8);
    EXPECT_TRUE(ShowsQuadrants(-50, -48, 600, 420));
  });
  RunInTrueColour(path);
  EXPECT_EQ(headless::IdleStepsLeft(), 0u);
}

TEST_F(ZoomTest, FitInFullScreenCentresASmallerPictureAndTheWindowRefitsAfter) {
  std::string path = QuadrantFile("screen.jpg", 300, 150);
  Choose(CMD_ZOOM_TO_WINDOW);
  Choose(CMD_REDRAW);
  KeyWhenIdle(VK_F11);
  headless::WhenIdle([] {
    // At its own pixels in the middle of the 1024 x 768 screen, not enlarged.
    EXPECT_TRUE(ShowsQuadrants((1024 - 300) / 2, (768 - 150) / 2, 300, 150, BLACK));
    Key(VK_ESCAPE);
  });
  RunInTrueColour(path);
  EXPECT_EQ(ClientRect().right, 300);
  EXPECT_EQ(ClientRect().bottom, 150);
  EXPECT_TRUE(ShowsQuadrants(0, 0, 300, 150));
}

TEST_F(ZoomTest, EachNewPictureIsFittedOrShownAtItsSizeAsTheMenuSays) {
  std::string folder = TestFolder() + "/zoom-browse";
  std::filesystem::create_directories(folder);
  std::string first = QuadrantFile("zoom-browse/a.jpg", 300, 210);
  QuadrantFile("zoom-browse/b.jpg", 2400, 1600);
  KeyWhenIdle(VK_OEM_PLUS);
  KeyWhenIdle(VK_SPACE);
  headless::WhenIdle([] {
    // Not fitted: b at its own (half) size, from the top left, with scroll bars; the zoom gone.
    EXPECT_EQ(view_scale.scale, 1.0);
    EXPECT_EQ(Caption(), "b.jpg (2/2) 2400x1600 4:4:4 50% - Kestrix");
    EXPECT_TRUE(ShowsQuadrants(0, 0, 1200, 800));
    EXPECT_GT(ScrollBar(SB_HORZ).max, 0);
    // 0 fits this picture, and the next is shown at its size again.
    Key('0');
    Key(VK_SPACE);
  });
  headless::WhenIdle([] {
    EXPECT_EQ(view_scale.scale, 1.0);
    EXPECT_FALSE(view_scale.zoomed_to_window);
    EXPECT_EQ(ClientRect().right, 300);
  });
  Choose(CMD_ZOOM_TO_WINDOW);
  KeyWhenIdle(VK_SPACE);
  headless::WhenIdle([] {
    // Fitted, as the menu now says: b into the 968 x 672 client area that the window may take,
    // 968 x 645, from the file's half-size pixels, which are enough for it.
    EXPECT_TRUE(Checked(CMD_ZOOM_TO_WINDOW));
    EXPECT_EQ(Caption(), "b.jpg (2/2) 2400x1600 4:4:4 40% - Kestrix");
    EXPECT_EQ(ClientRect().right, 968);
    EXPECT_EQ(ClientRect().bottom, 645);
    EXPECT_TRUE(ShowsQuadrants(0, 0, 968, 645));
  });
  RunInTrueColour(first);
  EXPECT_EQ(headless::IdleStepsLeft(), 0u);
}

TEST_F(ZoomTest, ZoomKeysDuringADecodeFindNoPictureToScale) {
  std::string slow = PhotoFile("slow.jpg", 320, 480, "-progressive");
  headless::WhenPeeking([] {
    Key(VK_OEM_PLUS);
    Key('0');
    UserTurnedWheel(Window(), WHEEL_DELTA, MK_CONTROL, false);
    EXPECT_FALSE(UserChoseMenuItem(Window(), CMD_ZOOM_TO_WINDOW));
  });
  RunInTrueColour(slow);
  EXPECT_EQ(headless::PeekStepsLeft(), 0u);
  EXPECT_EQ(view_scale.scale, 1.0);
  EXPECT_FALSE(Checked(CMD_ZOOM_TO_WINDOW));
  EXPECT_EQ(ClientRect().right, 320);
  EXPECT_EQ(ClientRect().bottom, 480);
}

}  // namespace
