// SPDX-License-Identifier: MIT
// Scrolling a 1200 x 1000 picture in its 968 x 672 client area: lines of 8, pages of a
// quarter of the client, clamping at both ends, the thumb only when released; the keys, the
// wheel (a tenth of the client a notch) and drags through the same messages; and the pixels
// that result.
#include <functional>

#include "platform/window/scroll_bar.h"
#include "platform/window/user_input.h"
#include "shell/display.h"
#include "shell/shell_state.h"
#include "tests/shell/viewer_fixture.h"

namespace {

// Drives the viewer with one photo larger than its client area and checks where each scroll bar
// ends up. Steps are queued to run when the viewer is idle, and the checks on the bars follow the
// run. Two tables feed the parameterized tests: one sends scroll messages directly, the other
// imitates keys, wheel and mouse. A further test compares the client area with a separate decode
// after each scroll. The ranges are picture less client area, 232 across and 328 down.
constexpr int H_MAX = 1200 - 968, V_MAX = 1000 - 672;
// Integer division gives pages of 242 across and 168 down; the notches below come to 96 and 67.
constexpr int H_PAGE = 968 / 4, V_PAGE = 672 / 4;
// A wheel notch: a tenth of the client area.
constexpr int H_NOTCH = 968 / 10, V_NOTCH = 672 / 10;

// The photo is encoded once for a test suite rather than for each test. The derived suites inherit
// this set-up and share the pointer, each making its own string and deleting it at the end.
class ScrollingTest : public ViewerTest {
 protected:
  static void SetUpTestSuite() { photo = new std::string(PhotoFile("scroll.jpg", 1200, 1000)); }
  static void TearDownTestSuite() { delete photo; }

  // Opens the photo at full size, runs the steps, then lets the run end.
  void ShowPhotoThen(std::function<void()> steps) {
    // Full size comes before the opening, since the expected ranges hold only for the photo at
    // 1200 x 1000. The steps are queued last, to act on the open photo.
    Choose(CMD_FULL_SIZE);
    OpenThroughDialog(*photo);
    headless::WhenIdle(std::move(steps));
    Run();
  }

  static std::string* photo;
};

std::string* ScrollingTest::photo = nullptr;

// One sequence of scroll messages to a single bar, with the position it must end at; the other bar
// must stay at 0.
struct ScrollCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  int bar;
  std::vector<std::pair<WPARAM, int>> messages;  // code and thumb position
  int expected;
};

// Each sequence starts from position 0. Two pages down would reach 336, so the result is clamped
// to 328; a line down and then a page up would give 8 - 168, so it stops at 0.
const ScrollCase SCROLL_CASES[] = {
    {"LineDown", SB_VERT, {{SB_LINEDOWN, 0}}, 8},
    {"LineUpAtTheTop", SB_VERT, {{SB_LINEUP, 0}}, 0},
    {"LineDownThenUp", SB_VERT, {{SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_LINEUP, 0}}, 8},
    {"PageDown", SB_VERT, {{SB_PAGEDOWN, 0}}, V_PAGE},
    {"PageDownStopsAtTheEnd", SB_VERT, {{SB_PAGEDOWN, 0}, {SB_PAGEDOWN, 0}}, V_MAX},
    {"PageUpStopsAtTheTop", SB_VERT, {{SB_LINEDOWN, 0}, {SB_PAGEUP, 0}}, 0},
    {"ThumbTrackingDoesNotMove", SB_VERT, {{SB_THUMBTRACK, 100}}, 0},
    {"ThumbReleased", SB_VERT, {{SB_THUMBTRACK, 100}, {SB_THUMBPOSITION, 100}}, 100},
    {"ThumbBeyondTheEnd", SB_VERT, {{SB_THUMBPOSITION, 5000}}, V_MAX},
    {"TopAndBottomAreIgnored", SB_VERT, {{SB_LINEDOWN, 0}, {SB_TOP, 0}, {SB_BOTTOM, 0}}, 8},
    {"LineRight", SB_HORZ, {{SB_LINERIGHT, 0}}, 8},
    // A page across (242) is more than the whole range (232).
    {"PageRightStopsAtTheEnd", SB_HORZ, {{SB_PAGERIGHT, 0}}, H_MAX},
    {"PageLeftStopsAtTheStart", SB_HORZ, {{SB_LINERIGHT, 0}, {SB_PAGELEFT, 0}}, 0},
};

class ScrollMessageTest : public ScrollingTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollMessageTest, MovesThePositionAndTheBar) {
  const ScrollCase& scroll = GetParam();
  ShowPhotoThen([&] {
    // The code fills wParam and the thumb position goes in the low word of lParam. The thumb value
    // matters only to the thumb codes; the other cases pass 0.
    for (auto [code, thumb] : scroll.messages)
      SendMessage(Window(), scroll.bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, code,
                  MAKELPARAM(static_cast<WORD>(thumb), 0));
  });
  int other = scroll.bar == SB_VERT ? SB_HORZ : SB_VERT;
  EXPECT_EQ(ScrollBar(scroll.bar).pos, scroll.expected);
  // The viewer keeps its own position beside the bar's, and the two must agree, or the picture
  // would be drawn at a place the bar does not show.
  EXPECT_EQ(scroll.bar == SB_VERT ? display.vscroll_pos : display.hscroll_pos, scroll.expected);
  EXPECT_EQ(ScrollBar(other).pos, 0);
}

INSTANTIATE_TEST_SUITE_P(Messages, ScrollMessageTest, ::testing::ValuesIn(SCROLL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollingTest, RangesAndPagesFollowTheClientArea) {
  ShowPhotoThen([] {});
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(ScrollBar(SB_HORZ), (Bar{0, H_MAX, 0}));
  EXPECT_EQ(ScrollBar(SB_VERT), (Bar{0, V_MAX, 0}));
  EXPECT_EQ(display.hscroll_page, H_PAGE);
  EXPECT_EQ(display.vscroll_page, V_PAGE);
}

TEST_F(ScrollingTest, TheClientAreaShowsThePictureAtTheScrollPosition) {
  // A separate decode at full size is the reference, so its pixels correspond one to one with
  // those of the client area.
  Image picture = DecodeFile(*photo, 0, SIZE_FULL);
  ASSERT_TRUE(picture.ok());
  ShowPhotoThen([] {});
  EXPECT_TRUE(ShowsPicture(picture, 0, 0));
  // Each scroll moves the drawn pixels and paints only the uncovered strip.
  const std::pair<UINT, WPARAM> steps[] = {{WM_VSCROLL, SB_LINEDOWN},  {WM_VSCROLL, SB_PAGEDOWN},
                                           {WM_HSCROLL, SB_PAGERIGHT}, {WM_HSCROLL, SB_LINELEFT},
                                           {WM_VSCROLL, SB_PAGEDOWN},  {WM_VSCROLL, SB_LINEUP},
                                           {WM_HSCROLL, SB_PAGERIGHT}};
  // Positions carry over from step to step. Down the picture they go 8, 176, 328 (344 clamped) and
  // 320; across they go 232 (242 clamped), 224 and 232 again.
  for (const auto& step : steps) {
    UINT message = step.first;
    WPARAM code = step.second;
    // The scroll and its check are separate idle steps, so that the viewer can paint in between.
    // Message and code are captured by value because the loop's variables are gone when the steps
    // run.
    headless::WhenIdle([message, code] { SendMessage(Window(), message, code, 0); });
    headless::WhenIdle([&picture, message, code] {
      EXPECT_TRUE(ShowsPicture(picture, display.hscroll_pos, display.vscroll_pos))
          << "after " << message << "/" << code;
    });
  }
  // The steps queued in the loop run here, while the decoded picture they refer to is still alive.
  Run();
  EXPECT_EQ(display.vscroll_pos, V_MAX - 8);
  EXPECT_EQ(display.hscroll_pos, H_MAX);
}

// One piece of user input, with the positions both bars must end at.
struct InputCase {
  const char* name;
  std::function<void()> input;
  // Both are checked, so input meant for one direction must leave the other at 0.
  int hpos, vpos;
};

void Key(UINT key, UINT modifiers = 0) {
  UserPressedKey(ViewerTest::Window(), key, modifiers);
}
// A negative delta turns the wheel towards the user and scrolls down, or right with Shift. On a
// sideways wheel it is the positive delta that scrolls right.
void Wheel(int delta, UINT modifiers = 0, bool sideways = false) {
  UserTurnedWheel(ViewerTest::Window(), delta, modifiers, sideways);
}
void Press(int x, int y) {
  UserPressedMouse(ViewerTest::Window(), x, y, MK_LBUTTON);
}
// By default the left button is reported as held; passing 0 for the keys imitates a move after a
// release the window was never told of.
void Move(int x, int y, UINT keys = MK_LBUTTON) {
  UserMovedMouse(ViewerTest::Window(), x, y, keys);
}
void Release(int x, int y) {
  UserReleasedMouse(ViewerTest::Window(), x, y, 0);
}

// Two half notches must give 67, not twice 33, so the remainder of the first has to be kept. Drags
// are measured from the press: from (500, 400) to (450, 380) gives 50 and 20, whatever lies
// between. Moves after a drag has ended still report the button held, so a drag that wrongly went
// on would change the result.
const InputCase INPUT_CASES[] = {
    {"ArrowDown", [] { Key(VK_DOWN); }, 0, 8},
    {"ArrowUpAfterDown", [] { Key(VK_DOWN), Key(VK_DOWN), Key(VK_UP); }, 0, 8},
    {"ArrowRight", [] { Key(VK_RIGHT); }, 8, 0},
    {"ArrowLeftAfterRight", [] { Key(VK_RIGHT), Key(VK_LEFT); }, 0, 0},
    {"PageDown", [] { Key(VK_NEXT); }, 0, V_PAGE},
    {"PageUpAfterTheEnd", [] { Key(VK_NEXT), Key(VK_NEXT), Key(VK_PRIOR); }, 0, V_MAX - V_PAGE},
    {"End", [] { Key(VK_END); }, 0, V_MAX},
    {"HomeAfterEnd", [] { Key(VK_END), Key(VK_HOME); }, 0, 0},
    {"WheelTowardsTheUser", [] { Wheel(-WHEEL_DELTA); }, 0, V_NOTCH},
    {"WheelAwayAfterTwoNotchesTowards", [] { Wheel(-2 * WHEEL_DELTA), Wheel(WHEEL_DELTA); }, 0,
     V_NOTCH},
    {"HalfANotchGoesHalfAsFar", [] { Wheel(-WHEEL_DELTA / 2); }, 0, V_NOTCH / 2},
    {"TwoHalfNotchesMakeOne", [] { Wheel(-WHEEL_DELTA / 2), Wheel(-WHEEL_DELTA / 2); }, 0, V_NOTCH},
    {"ShiftWheelScrollsSideways", [] { Wheel(-WHEEL_DELTA, MK_SHIFT); }, H_NOTCH, 0},
    {"SidewaysWheelToTheRight", [] { Wheel(WHEEL_DELTA, 0, true); }, H_NOTCH, 0},
    {"ManyNotchesStopAtTheEnd", [] { Wheel(-30 * WHEEL_DELTA); }, 0, V_MAX},
    // The point grabbed stays under the pointer.
    {"DragUpAndLeft", [] { Press(500, 400), Move(400, 350); }, 100, 50},
    {"DragThereAndPartWayBack", [] { Press(500, 400), Move(300, 300), Move(450, 380); }, 50, 20},
    {"DragBeyondTheEndStops", [] { Press(10, 10), Move(-2000, -2000); }, H_MAX, V_MAX},
    {"MovesWithoutAPressDoNotPan", [] { Move(400, 350); }, 0, 0},
    {"ReleaseEndsTheDrag", [] { Press(500, 400), Move(400, 400), Release(400, 400), Move(0, 0); },
     100, 0},
    {"AMoveWithTheButtonUpEndsTheDrag",
     [] { Press(500, 400), Move(400, 400), Move(300, 300, 0), Move(0, 0); }, 100, 0},
};

class InputScrollTest : public ScrollingTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputScrollTest, ScrollsThroughTheScrollMessages) {
  const InputCase& input = GetParam();
  // The input function is copied into the queue and runs once the photo is open.
  ShowPhotoThen(input.input);
  EXPECT_EQ(ScrollBar(SB_HORZ).pos, input.hpos);
  EXPECT_EQ(ScrollBar(SB_VERT).pos, input.vpos);
}

INSTANTIATE_TEST_SUITE_P(KeysAndWheel, InputScrollTest, ::testing::ValuesIn(INPUT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
