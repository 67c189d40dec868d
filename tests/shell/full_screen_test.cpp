// SPDX-License-Identifier: MIT
// Full screen on the headless 1024 x 768 screen: F11 toggles it and Escape leaves it; the
// picture is centred on black where it is smaller than the screen and scrolled by the keys, the
// wheel and drags where it is larger; no menu bar; pictures opened meanwhile stay in full
// screen, and the window is fitted to the last of them on the way out.
#include <filesystem>
#include <vector>

#include "platform/core/memory.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/user_input.h"
#include "shell/display.h"
#include "shell/shell_state.h"
#include "shell/shown_picture.h"
#include "shell/view_scale.h"
#include "shell/viewer_state.h"
#include "tests/shell/viewer_fixture.h"
#include "tests/support/pictures.h"

namespace {

constexpr uint32_t BLACK = 0xFF000000u;
constexpr int SCREEN_WIDTH = 1024, SCREEN_HEIGHT = 768;
// The frame, caption and menu bar around a client area on the headless screen.
constexpr int FRAME_WIDTH = 2 * 4, FRAME_HEIGHT = 20 + 20 + 2 * 4;

using FullScreenTest = ViewerTest;

bool Equal(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(FullScreenTest, F11ShowsThePictureCentredOnBlackAndEscapeGivesTheWindowBack) {
  std::string path = PhotoFile("small.jpg", 200, 80);
  Image picture = DecodeFile(path, 0, SIZE_AUTO);
  ASSERT_TRUE(picture.ok());
  RECT window_before{};
  headless::WhenIdle([&] {
    window_before = WindowRect();
    Key(VK_ESCAPE);  // not in full screen: nothing
    EXPECT_TRUE(IsWindow(Window()));
    EXPECT_FALSE(IsFullScreen(Window()));
    Key(VK_F11);
  });
  headless::WhenIdle([&] {
    EXPECT_TRUE(IsFullScreen(Window()));
    EXPECT_TRUE(Equal(WindowRect(), RECT{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT}));
    // No menu bar and no frame: the client area is the whole screen.
    EXPECT_EQ(ClientRect().right, SCREEN_WIDTH);
    EXPECT_EQ(ClientRect().bottom, SCREEN_HEIGHT);
    EXPECT_TRUE(ShowsPictureAt(picture, (SCREEN_WIDTH - 200) / 2, (SCREEN_HEIGHT - 80) / 2, BLACK));
    Key(VK_ESCAPE);
  });
  headless::WhenIdle([&] {
    EXPECT_FALSE(IsFullScreen(Window()));
    EXPECT_TRUE(Equal(WindowRect(), window_before));
    EXPECT_TRUE(ShowsPicture(picture, 0, 0));
    Key(VK_F11);
  });
  headless::WhenIdle([] { Key(VK_F11); });  // F11 leaves as well
  Run(path.c_str());
  EXPECT_FALSE(IsFullScreen(Window()));
  EXPECT_EQ(ClientRect().right, 200);
  EXPECT_EQ(ClientRect().bottom, 80);
  EXPECT_EQ(Caption(), "Kestrix 1.1 <small.jpg 200x80 411>");
}

// A double click toggles full screen, as F11 does, in either view.
TEST_F(FullScreenTest, ADoubleClickEntersFullScreenAndLeavesIt) {
  std::string path = PhotoFile("double-click.jpg", 200, 80);
  std::vector<bool> full;
  auto double_click = [&full] {
    full.push_back(IsFullScreen(Window()));
    UserPressedMouse(Window(), 20, 20, MK_LBUTTON);
    UserReleasedMouse(Window(), 20, 20, 0);
    UserDoubleClicked(Window(), 20, 20, MK_LBUTTON);
    UserReleasedMouse(Window(), 20, 20, 0);
  };
  headless::WhenIdle(double_click);
  headless::WhenIdle(double_click);
  headless::WhenIdle([&full] { full.push_back(IsFullScreen(Window())); });
  Run(path.c_str());
  EXPECT_EQ(full, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(ClientRect().right, 200);
}

// Fitted in true colour, full screen shrinks a larger picture to the screen but never enlarges a
// smaller one: it is centred at its own pixels.
TEST_F(FullScreenTest, TrueColourFitsALargerPictureToTheScreenAndNeverEnlargesASmallerOne) {
  struct Case {
    int width, height;
    double scale;
  };
  for (Case c : {Case{300, 100, 1.0}, Case{2048, 1024, 0.5}}) {
    SCOPED_TRACE(c.width);
    headless::Reset();
    shell = ShellState{};
    std::string path = PhotoFile("fit-full-" + std::to_string(c.width) + ".jpg", c.width, c.height);
    viewer.true_colour_option = 1;
    headless::WhenIdle([] { Key(VK_F11); });
    headless::WhenIdle([&] {
      EXPECT_TRUE(IsFullScreen(Window()));
      EXPECT_NEAR(view_scale.scale * (shown_picture.half_by_auto ? 0.5 : 1.0), c.scale, 1e-6);
      EXPECT_EQ(display.shown_width, static_cast<int>(c.width * c.scale));
      Key(VK_ESCAPE);
    });
    Run(path.c_str());
    if (display.image != nullptr) GlobalFree(display.image);
    display = DisplayState{};
  }
}

TEST_F(FullScreenTest, ALargerPictureScrollsByTheKeysTheWheelAndDrags) {
  std::string path = PhotoFile("wide.jpg", 1200, 500);
  Image picture = DecodeFile(path, 0, SIZE_FULL);
  ASSERT_TRUE(picture.ok());
  constexpr int H_MAX = 1200 - SCREEN_WIDTH, TOP = (SCREEN_HEIGHT - 500) / 2;
  Choose(CMD_FULL_SIZE);
  Choose(CMD_REDRAW);
  headless::WhenIdle([] { Key(VK_F11); });
  headless::WhenIdle([&] {
    EXPECT_EQ(ScrollBar(SB_HORZ), (Bar{0, H_MAX, 0}));
    EXPECT_EQ(ScrollBar(SB_VERT), (Bar{0, 0, 0}));
    EXPECT_TRUE(ShowsPictureAt(picture, 0, TOP, BLACK));
    Key(VK_RIGHT);
    UserTurnedWheel(Window(), -WHEEL_DELTA, MK_SHIFT, false);  // a tenth of the screen
  });
  headless::WhenIdle([&] {
    EXPECT_EQ(display.hscroll_pos, 8 + SCREEN_WIDTH / 10);
    EXPECT_TRUE(ShowsPictureAt(picture, -display.hscroll_pos, TOP, BLACK));
    UserTurnedWheel(Window(), -WHEEL_DELTA, 0, false);  // no vertical range: nothing
    UserPressedMouse(Window(), 600, 300, MK_LBUTTON);
    UserMovedMouse(Window(), 500, 250, MK_LBUTTON);
  });
  headless::WhenIdle([&] {
    EXPECT_EQ(display.hscroll_pos, H_MAX);
    EXPECT_EQ(display.vscroll_pos, 0);
    EXPECT_TRUE(ShowsPictureAt(picture, -H_MAX, TOP, BLACK));
    Key(VK_ESCAPE);
  });
  Run(path.c_str());
  // Back in the window, 968 pixels wide: the bar has its range again and keeps the position.
  EXPECT_EQ(ScrollBar(SB_HORZ), (Bar{0, 1200 - 968, H_MAX}));
  EXPECT_TRUE(ShowsPicture(picture, H_MAX, 0));
}

TEST_F(FullScreenTest, PicturesOpenedInFullScreenStayThereAndTheLastFitsTheWindowOnLeaving) {
  std::string folder = TestFolder() + "/full-screen-browse";
  std::filesystem::create_directories(folder);
  std::string first = EncodeWithCjpeg(GeneratePicture(100, 80, 3), "", "full-screen-browse/a.jpg");
  std::string second =
      EncodeWithCjpeg(GeneratePicture(300, 200, 1), "", "full-screen-browse/b.jpg");
  Image picture = DecodeFile(second, 0, SIZE_AUTO);
  headless::WhenIdle([] { Key(VK_F11); });
  headless::WhenIdle([] { Key(VK_SPACE); });
  headless::WhenIdle([&] {
    EXPECT_TRUE(IsFullScreen(Window()));
    EXPECT_EQ(Caption(), "Kestrix 1.1 <b.jpg 300x200  Y >");
    EXPECT_TRUE(
        ShowsPictureAt(picture, (SCREEN_WIDTH - 300) / 2, (SCREEN_HEIGHT - 200) / 2, BLACK));
    Key(VK_ESCAPE);
  });
  Run(first.c_str());
  EXPECT_FALSE(IsFullScreen(Window()));
  EXPECT_TRUE(Equal(WindowRect(), RECT{10, 10, 10 + 300 + FRAME_WIDTH, 10 + 200 + FRAME_HEIGHT}));
  EXPECT_TRUE(ShowsPicture(picture, 0, 0));
}

TEST_F(FullScreenTest, AWindowMaximisedBeforeOrDuringFullScreenIsMaximisedAfterIt) {
  std::string path = PhotoFile("maximised.jpg", 200, 80);
  for (bool during : {false, true}) {
    headless::Reset();
    shell = ShellState{};
    if (!during) headless::WhenIdle([] { headless::MaximiseWindow(Window()); });
    headless::WhenIdle([] { Key(VK_F11); });
    if (during) headless::WhenIdle([] { headless::MaximiseWindow(Window()); });
    headless::WhenIdle([] {
      EXPECT_EQ(ClientRect().right, SCREEN_WIDTH);
      EXPECT_EQ(ClientRect().bottom, SCREEN_HEIGHT);
      Key(VK_ESCAPE);
    });
    Run(path.c_str());
    EXPECT_TRUE(IsZoomed(Window())) << during;
    EXPECT_TRUE(Equal(WindowRect(), RECT{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT})) << during;
    EXPECT_EQ(ClientRect().right, SCREEN_WIDTH - FRAME_WIDTH) << during;
    EXPECT_EQ(ClientRect().bottom, SCREEN_HEIGHT - FRAME_HEIGHT) << during;
    if (display.image != nullptr) GlobalFree(display.image);
    display = DisplayState{};
  }
}

TEST_F(FullScreenTest, F11DuringADecodeShowsThePictureInFullScreen) {
  std::string path = AddGreyPicture("slow.jpg", 160, 480);
  Image picture = DecodeFile(path, 0, SIZE_AUTO);
  headless::WhenPeeking([] { Key(VK_F11); });
  headless::WhenIdle([&] {
    EXPECT_TRUE(IsFullScreen(Window()));
    EXPECT_TRUE(
        ShowsPictureAt(picture, (SCREEN_WIDTH - 160) / 2, (SCREEN_HEIGHT - 480) / 2, BLACK));
    Key(VK_F11);
  });
  Run(path.c_str());
  EXPECT_EQ(headless::PeekStepsLeft(), 0u);
  EXPECT_FALSE(IsFullScreen(Window()));
  EXPECT_EQ(ClientRect().right, 160);
  EXPECT_EQ(ClientRect().bottom, 480);
}

}  // namespace
