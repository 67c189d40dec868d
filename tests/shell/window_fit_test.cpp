// SPDX-License-Identifier: MIT
// The window takes the picture's size within the screen less 48 pixels, with scroll bars for
// what does not fit, on a 1024 x 768 screen with frames of 4, caption and menu of 20 and bars
// of 16.
#include "platform/window/scroll_bar.h"
#include "platform/window/user_input.h"
#include "shell/display.h"
#include "shell/shell_state.h"
#include "tests/shell/viewer_fixture.h"

namespace {

struct FitCase {
  int picture_width, picture_height;
  int window_width, window_height;
  int client_width, client_height;
  ViewerTest::Bar horizontal, vertical;
};

// Window = picture + 2 x 4 across, + 20 + 20 + 2 x 4 down; cut to 976 x 720, plus 16 for a bar;
// at least 160 wide, the picture then at the top left of a wider client area.
const FitCase FIT_CASES[] = {
    {640, 480, 648, 528, 640, 480, {0, 0, 0}, {0, 0, 0}},
    {1100, 300, 976, 364, 968, 300, {0, 132, 0}, {0, 0, 0}},
    {300, 1100, 324, 720, 300, 672, {0, 0, 0}, {0, 428, 0}},
    {1200, 1000, 992, 736, 968, 672, {0, 232, 0}, {0, 328, 0}},
    {1, 1, 160, 49, 152, 1, {0, 0, 0}, {0, 0, 0}},
    {32, 32, 160, 80, 152, 32, {0, 0, 0}, {0, 0, 0}},
    {1, 800, 160, 720, 136, 672, {0, 0, 0}, {0, 800 - 672, 0}},
};

class WindowFitTest : public ViewerTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(WindowFitTest, WindowTakesThePictureSizeWithinTheScreen) {
  const FitCase& fit = GetParam();
  std::string path = AddGreyPicture("picture.jpg", fit.picture_width, fit.picture_height);
  Image picture = DecodeFile(path, 0, SIZE_FULL);
  Choose(CMD_FULL_SIZE);
  OpenThroughDialog(path);
  Run();
  RECT window = WindowRect();
  EXPECT_EQ(window.left, 10);
  EXPECT_EQ(window.top, 10);
  EXPECT_EQ(window.right - window.left, fit.window_width);
  EXPECT_EQ(window.bottom - window.top, fit.window_height);
  RECT client = ClientRect();
  EXPECT_EQ(client.right, fit.client_width);
  EXPECT_EQ(client.bottom, fit.client_height);
  EXPECT_EQ(ScrollBar(SB_HORZ), fit.horizontal);
  EXPECT_EQ(ScrollBar(SB_VERT), fit.vertical);
  EXPECT_TRUE(ShowsPicture(picture, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(OnA1024x768Screen, WindowFitTest, ::testing::ValuesIn(FIT_CASES));

TEST_F(WindowFitTest, ASmallerPictureAfterALargeOneLosesTheBars) {
  std::string large = AddGreyPicture("large.jpg", 1200, 1000);
  std::string small = AddGreyPicture("small.jpg", 640, 480);
  Choose(CMD_FULL_SIZE);
  OpenThroughDialog(large);
  headless::WhenIdle([] { SendMessage(Window(), WM_VSCROLL, SB_PAGEDOWN, 0); });
  OpenThroughDialog(small);
  Run();
  EXPECT_EQ(WindowRect().right - WindowRect().left, 648);
  EXPECT_EQ(WindowRect().bottom - WindowRect().top, 528);
  EXPECT_EQ(ClientRect().right, 640);
  EXPECT_EQ(ClientRect().bottom, 480);
  EXPECT_EQ(ScrollBar(SB_HORZ), (Bar{0, 0, 0}));
  EXPECT_EQ(ScrollBar(SB_VERT), (Bar{0, 0, 0}));
}

TEST_F(WindowFitTest, TwoLargePicturesOfTheSameWindowSizeGetTheirOwnRanges) {
  std::string first = AddGreyPicture("first.jpg", 1200, 1000);
  std::string second = AddGreyPicture("second.jpg", 1500, 2000);
  Choose(CMD_FULL_SIZE);
  OpenThroughDialog(first);
  OpenThroughDialog(second);
  Run();
  EXPECT_EQ(ScrollBar(SB_HORZ), (Bar{0, 1500 - 968, 0}));
  EXPECT_EQ(ScrollBar(SB_VERT), (Bar{0, 2000 - 672, 0}));
}

TEST_F(WindowFitTest, GrowingTheWindowBeyondThePictureHidesTheBars) {
  std::string path = AddGreyPicture("large.jpg", 1200, 1000);
  Choose(CMD_FULL_SIZE);
  OpenThroughDialog(path);
  headless::WhenIdle([] {
    SendMessage(Window(), WM_VSCROLL, SB_PAGEDOWN, 0);
    SendMessage(Window(), WM_HSCROLL, SB_PAGEDOWN, 0);
    UserResizedWindow(Window(), 1300, 1100);
  });
  Run();
  EXPECT_EQ(ScrollBar(SB_HORZ), (Bar{0, 0, 0}));
  EXPECT_EQ(ScrollBar(SB_VERT), (Bar{0, 0, 0}));
  EXPECT_EQ(display.hscroll_pos, 0);
  EXPECT_EQ(display.vscroll_pos, 0);
  EXPECT_EQ(ClientRect().right, 1300 - 8);
  EXPECT_EQ(ClientRect().bottom, 1100 - 48);
}

// A window manager that frames the window only once it is mapped, as real ones do: the first
// window is still 512 x 128, frame included, and its client area what that leaves.
TEST_F(WindowFitTest, TheFirstWindowIs512By128WithAFrameKnownOnlyOnceShown) {
  headless::FrameOnlyOnceShown();
  headless::WhenIdle([] {
    EXPECT_EQ(WindowRect().right - WindowRect().left, 512);
    EXPECT_EQ(WindowRect().bottom - WindowRect().top, 128);
    // Frames of 4, a caption of 20 and a menu bar of 20.
    EXPECT_EQ(ClientRect().right, 512 - 8);
    EXPECT_EQ(ClientRect().bottom, 128 - 8 - 20 - 20);
  });
  Run();
}

TEST_F(WindowFitTest, AMinimisedWindowKeepsItsSizeUntilRestored) {
  std::string path = AddGreyPicture("large.jpg", 1200, 1000);
  Choose(CMD_FULL_SIZE);
  headless::WhenIdle([] { UserMinimised(Window(), true); });
  OpenThroughDialog(path);
  headless::WhenIdle([] {
    EXPECT_EQ(WindowRect().right - WindowRect().left, 512);
    EXPECT_EQ(WindowRect().bottom - WindowRect().top, 128);
    UserMinimised(Window(), false);
  });
  Run();
  // Restored at 512 x 128: the ranges follow that client area (504 x 80).
  EXPECT_EQ(ScrollBar(SB_HORZ), (Bar{0, 1200 - 488, 0}));
  EXPECT_EQ(ScrollBar(SB_VERT), (Bar{0, 1000 - 64, 0}));
}

// A window manager that answers late: it maps the window with its first size after the viewer
// has already fitted it to the picture, then answers the fit. The stale answer must not leave
// scroll bars on a picture that fits.
TEST_F(WindowFitTest, APictureThatFitsHasNoScrollBarsWhateverTheWindowManagerAnswersLate) {
  std::string path = AddGreyPicture("sample.jpg", 640, 426);
  headless::DeferWindowManagerAnswers();
  headless::WhenIdle([] {
    headless::AnswerWindowManager();
    EXPECT_EQ(ClientRect().right, 640);
    EXPECT_EQ(ClientRect().bottom, 426);
    EXPECT_EQ(ScrollBar(SB_HORZ), (Bar{0, 0, 0}));
    EXPECT_EQ(ScrollBar(SB_VERT), (Bar{0, 0, 0}));
  });
  // The window manager's own size afterwards still counts.
  headless::WhenIdle([] { UserResizedWindow(Window(), 400, 300); });
  Run(path.c_str());
  EXPECT_EQ(ClientRect().right, 400 - 8 - 16);
  EXPECT_EQ(ScrollBar(SB_VERT), (Bar{0, 426 - (300 - 48 - 16), 0}));
}

TEST_F(WindowFitTest, AMaximisedWindowStaysMaximisedAndItsBarsFollowIt) {
  std::string small = AddGreyPicture("small.jpg", 640, 480);
  std::string large = AddGreyPicture("large.jpg", 1500, 1200);
  Choose(CMD_FULL_SIZE);
  OpenThroughDialog(small);
  headless::WhenIdle([] { headless::MaximiseWindow(Window()); });
  OpenThroughDialog(large);
  headless::WhenIdle([] {
    // The whole screen still, its client area 1016 x 720 less the bars.
    EXPECT_TRUE(IsZoomed(Window()));
    EXPECT_EQ(WindowRect().left, 0);
    EXPECT_EQ(WindowRect().right, 1024);
    EXPECT_EQ(WindowRect().bottom, 768);
    EXPECT_EQ(ScrollBar(SB_HORZ), (Bar{0, 1500 - 1000, 0}));
    EXPECT_EQ(ScrollBar(SB_VERT), (Bar{0, 1200 - 704, 0}));
    headless::RestoreWindow(Window());
  });
  Run();
  // Back to the small picture's window, whose client area the bars now follow.
  EXPECT_FALSE(IsZoomed(Window()));
  EXPECT_EQ(WindowRect().right - WindowRect().left, 648);
  EXPECT_EQ(WindowRect().bottom - WindowRect().top, 528);
  EXPECT_EQ(ScrollBar(SB_HORZ), (Bar{0, 1500 - 624, 0}));
  EXPECT_EQ(ScrollBar(SB_VERT), (Bar{0, 1200 - 464, 0}));
}

}  // namespace
