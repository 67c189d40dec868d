// SPDX-License-Identifier: MIT
// What the window does while a decode runs inside the progress pump: the commands that start a
// decode are disabled, the About box opens and suspends the decode, and dropped files wait.
#include "platform/core/file.h"
#include "platform/core/memory.h"
#include "platform/window/dialog.h"
#include "platform/window/drop_files.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/user_input.h"
#include "platform/window/window_records.h"
#include "shell/display.h"
#include "shell/key_bindings.h"
#include "shell/picture/current_picture.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/viewer_state.h"
#include "tests/shell/viewer_fixture.h"

namespace {

using DuringDecodeTest = ViewerTest;

// Stands in for the window procedure to see which commands reach the window.
std::vector<WPARAM> commands_seen;
LRESULT CommandSpy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) commands_seen.push_back(wParam);
  return WNDPROC(window, message, wParam, lParam);
}

TEST_F(DuringDecodeTest, FileDisplayAndCloseAreDisabledThenEnabledAgain) {
  std::string path = AddGreyPicture("slow.jpg", 64, 480);
  struct {
    bool file, display, help, close, open_chosen, grey_chosen, closed;
  } during{};
  commands_seen.clear();
  headless::WhenPeeking([&] {
    during.file = EnabledByPosition(0);
    during.display = EnabledByPosition(1);
    during.help = EnabledByPosition(2);
    during.close = CloseEnabled();
    during.open_chosen = UserChoseMenuItem(Window(), CMD_OPEN);
    during.grey_chosen = UserChoseMenuItem(Window(), CMD_GRAY_ONLY);
    // The system menu's Close cannot be chosen; the window manager's close request can, and
    // closes once the decode stops (ClosingDuringADecodeTest).
    during.closed = UserChoseMenuItem(Window(), SC_CLOSE);
    // The shortcuts of disabled items are taken and swallowed: no command reaches the window.
    FindWindowRecord(Window())->procedure = CommandSpy;
    UserPressedKey(Window(), 'O', MK_CONTROL);
    UserPressedKey(Window(), VK_F5, 0);
  });
  // The keys are served by the next round of the pump.
  headless::WhenPeeking([] { FindWindowRecord(Window())->procedure = WNDPROC; });
  Run(path.c_str());
  EXPECT_FALSE(during.file);
  EXPECT_FALSE(during.display);
  EXPECT_TRUE(during.help);
  EXPECT_FALSE(during.close);
  EXPECT_FALSE(during.open_chosen);
  EXPECT_FALSE(during.grey_chosen);
  EXPECT_FALSE(during.closed);
  ASSERT_NE(BindingOfKey('O', MK_CONTROL), nullptr);
  EXPECT_EQ(BindingOfKey('O', MK_CONTROL)->command, UINT{CMD_OPEN});
  ASSERT_NE(BindingOfKey(VK_F5, 0), nullptr);
  EXPECT_EQ(BindingOfKey(VK_F5, 0)->command, UINT{CMD_REDRAW});
  EXPECT_TRUE(commands_seen.empty());
  EXPECT_TRUE(headless::OpenDialogs().empty());
  EXPECT_EQ(headless::PeekStepsLeft(), 0u);
  // One decode only, and everything enabled again after it.
  EXPECT_EQ(headless::Captions().back(), "Kestrix 1.1 <slow.jpg 64x480  Y >");
  EXPECT_TRUE(EnabledByPosition(0));
  EXPECT_TRUE(EnabledByPosition(1));
  EXPECT_TRUE(CloseEnabled());
  EXPECT_TRUE(IsWindow(Window()));
}

TEST_F(DuringDecodeTest, TheAboutBoxOpensAndTheDecodeWaitsForIt) {
  std::string path = AddGreyPicture("slow.jpg", 64, 480);
  std::string caption_while_open;
  bool decoding_while_open = false;
  headless::WhenPeeking([] { EXPECT_TRUE(UserChoseMenuItem(Window(), CMD_ABOUT)); });
  headless::WhenDialogOpens([&](HWND dialog) {
    caption_while_open = Caption();
    decoding_while_open = Decoding();
    UserPressedDialogButton(dialog, IDOK);
  });
  Run(path.c_str());
  ASSERT_EQ(headless::Dialogs().size(), 1u);
  EXPECT_TRUE(decoding_while_open);
  EXPECT_EQ(caption_while_open, "Kestrix 1.1");
  EXPECT_EQ(Caption(), "Kestrix 1.1 <slow.jpg 64x480  Y >");
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(DuringDecodeTest, TheLastFileDroppedDuringADecodeOpensWhenItEnds) {
  std::string first = AddGreyPicture("first.jpg", 64, 480);
  AddGreyPicture("second.jpg", 16, 16);
  AddGreyPicture("third.jpg", 24, 24);
  AddGreyPicture("fourth.jpg", 32, 32);
  headless::WhenPeeking([] { EXPECT_TRUE(UserDroppedFiles(Window(), {"second.jpg"})); });
  headless::WhenPeeking([] {
    EXPECT_EQ(shell.path, "first.jpg") << "no second decode inside the first";
    EXPECT_TRUE(UserDroppedFiles(Window(), {"third.jpg", "fourth.jpg"}));
  });
  Run(first.c_str());
  std::vector<std::string> pictures;
  for (const std::string& caption : headless::Captions())
    if (caption.find('%') == std::string::npos) pictures.push_back(caption);
  EXPECT_EQ(pictures, (std::vector<std::string>{"Kestrix 1.1 <first.jpg 64x480  Y >",
                                                "Kestrix 1.1 <third.jpg 24x24  Y >"}));
  EXPECT_EQ(shell.path, "third.jpg");
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(DuringDecodeTest, TheWindowResizesScrollsAndPaintsDuringADecode) {
  std::string large = AddGreyPicture("large.jpg", 1200, 1000);
  std::string path = AddGreyPicture("slow.jpg", 200, 480);
  Choose(CMD_FULL_SIZE);
  OpenThroughDialog(large);
  headless::WhenIdle([path] {
    // The scroll message is posted: only the pump's dispatch moves the view, and only its
    // dispatch of WM_PAINT shows the background where the large picture was.
    headless::WhenPeeking([] {
      UserScrolled(Window(), SB_VERT, SB_LINEDOWN, 0);
      UserResizedWindow(Window(), 300, 200);
    });
    headless::WhenPeeking([] {
      // The bars keep the large picture's ranges, for the new client area of 276 x 136.
      EXPECT_EQ(ClientRect().right, 300 - 8 - 16);
      EXPECT_EQ(ClientRect().bottom, 200 - 48 - 16);
      EXPECT_EQ(ScrollBar(SB_VERT), (Bar{0, 1000 - 136, 8}));
      EXPECT_EQ(ScrollBar(SB_HORZ), (Bar{0, 1200 - 276, 0}));
      EXPECT_EQ(headless::ClientPixel(Window(), 100, 100), 0xFFFFFFFFu);
    });
    headless::AnswerOpenDialog(path);
    UserChoseMenuItem(Window(), CMD_OPEN);
  });
  Run();
  EXPECT_EQ(headless::PeekStepsLeft(), 0u);
  // The fit after the decode sets the picture's size again.
  EXPECT_EQ(ClientRect().right, 200);
  EXPECT_EQ(ClientRect().bottom, 480);
}

// Two actions in one batch, as a backend hands over everything that is pending: the first starts
// a decode and the second waits in the queue, where the progress pump finds it during the
// decode. Open and Redraw then do nothing (Exit and Close close once the decode stops:
// ClosingDuringADecodeTest).
struct BatchCase {
  const char* name;
  void (*second)();
};

const BatchCase BATCH_CASES[] = {
    {"Redraw", [] { UserChoseMenuItem(ViewerTest::Window(), CMD_REDRAW); }},
    {"Open",
     [] {
       headless::AnswerOpenDialog("other.jpg");
       UserChoseMenuItem(ViewerTest::Window(), CMD_OPEN);
     }},
};

class QueuedCommandTest : public ViewerTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(QueuedCommandTest, DoesNothingDuringTheDecodeThatARedrawStarts) {
  std::string path = AddGreyPicture("slow.jpg", 64, 480);
  AddGreyPicture("other.jpg", 16, 16);
  auto second = GetParam().second;
  // The same batch starts the decode through the menu, through a dropped file or from a drop.
  for (int start = 0; start < 2; ++start) {
    headless::WhenIdle([second, start, path] {
      if (start == 0)
        UserChoseMenuItem(Window(), CMD_REDRAW);
      else
        UserDroppedFiles(Window(), {path});
      second();
    });
  }
  int pictures_shown = 0;
  headless::WhenIdle([&] {
    for (const std::string& caption : headless::Captions())
      pictures_shown += caption == "Kestrix 1.1 <slow.jpg 64x480  Y >";
    EXPECT_EQ(GlobalBlocksInUse(), 1) << "only the picture shown";
    EXPECT_EQ(InputFilesOpen(), 0);
    EXPECT_EQ(DropsInUse(), 0);
    EXPECT_TRUE(EnabledByPosition(0));
    EXPECT_TRUE(CloseEnabled());
  });
  Choose(CMD_EXIT);
  Run(path.c_str());
  EXPECT_EQ(pictures_shown, 3) << "at start, then once for each batch";
  EXPECT_TRUE(headless::MessageBoxes().empty());
  EXPECT_TRUE(headless::OpenDialogs().empty());
  EXPECT_EQ(shell.path, "slow.jpg");
  EXPECT_FALSE(headless::ScriptRanOut()) << "Exit after the decodes ends the program";
  EXPECT_EQ(GlobalBlocksInUse(), 0);
}

INSTANTIATE_TEST_SUITE_P(Batches, QueuedCommandTest, ::testing::ValuesIn(BATCH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DuringDecodeTest, AWindowDestroyedDuringADecodeEndsTheProgramCleanly) {
  std::string path = AddGreyPicture("slow.jpg", 64, 480);
  // Nothing the user does closes the window during a decode; the platform may still destroy it.
  headless::WhenPeeking([] { DestroyWindow(Window()); });
  EXPECT_EQ(Run(path.c_str()), 0);
  EXPECT_FALSE(headless::ScriptRanOut()) << "the quit message reached the message loop";
  // The decode, told to stop, ends on its own.
  WaitForPictureThreads();
  EXPECT_EQ(display.image, nullptr);
  EXPECT_EQ(GlobalBlocksInUse(), 0);
  EXPECT_EQ(InputFilesOpen(), 0);
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

// A close request during a decode, of any kind: the window closes at once, and the decode, told
// to stop, ends at its next progress point and frees what it made, in either view and on any
// number of threads.
struct CloseCase {
  const char* name;
  void (*request)();
  bool queued;  // made in the batch that starts the decode, and found in the queue by the pump
};

void PressKey(UINT key, UINT modifiers) {
  UserPressedKey(ViewerTest::Window(), key, modifiers);
}

const CloseCase CLOSE_CASES[] = {
    {"ExitQueued", [] { UserChoseMenuItem(ViewerTest::Window(), CMD_EXIT); }, true},
    {"CloseButtonQueued", [] { UserAskedToClose(ViewerTest::Window()); }, true},
    {"CloseButton", [] { EXPECT_TRUE(UserAskedToClose(ViewerTest::Window())); }, false},
    {"CtrlQ", [] { PressKey('Q', MK_CONTROL); }, false},
    {"CtrlW", [] { PressKey('W', MK_CONTROL); }, false},
    {"Signal", [] { UserAskedToQuit(); }, false},
};

struct CloseRun {
  CloseCase how;
  bool true_colour;
};

class ClosingDuringADecodeTest : public ViewerTest,
                                 public ::testing::WithParamInterface<CloseRun> {};

TEST_P(ClosingDuringADecodeTest, StopsTheDecodeAndClosesWithNothingLeft) {
  const CloseRun& run = GetParam();
  // Tall and progressive, so that both decoders report many rows.
  std::string path = PhotoFile("closing.jpg", 64, 2000, run.true_colour ? "-progressive" : "");
  int pumps_after = -1;
  if (run.how.queued) {
    headless::WhenIdle([&] {
      UserChoseMenuItem(Window(), CMD_REDRAW);
      run.how.request();
    });
  } else {
    headless::WhenPeeking([&] { headless::WhenPeeking([] {}); });  // a round of the pump first
    headless::WhenIdle([] { UserChoseMenuItem(Window(), CMD_REDRAW); });
    headless::WhenPeeking([&] {
      run.how.request();
      pumps_after = 0;
    });
  }
  // Counts the pump's rounds that find the queue empty after the request: one at most before
  // the decode stops.
  for (int i = 0; i < 50; ++i)
    headless::WhenPeeking([&] {
      if (pumps_after >= 0) ++pumps_after;
    });
  viewer.true_colour_option = run.true_colour;
  EXPECT_EQ(Run(path.c_str()), 0);
  EXPECT_FALSE(headless::ScriptRanOut()) << "the program ended as Exit ends it";
  EXPECT_EQ(Window(), nullptr);
  WaitForPictureThreads();
  if (!run.how.queued) {
    EXPECT_LE(pumps_after, 1);
  }
  EXPECT_FALSE(Decoding());
  EXPECT_EQ(display.image, nullptr);
  EXPECT_EQ(GlobalBlocksInUse(), 0) << "the stopped decode's picture was freed";
  EXPECT_EQ(InputFilesOpen(), 0);
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

std::vector<CloseRun> CloseRuns() {
  std::vector<CloseRun> runs;
  for (const CloseCase& how : CLOSE_CASES)
    for (bool true_colour : {false, true}) runs.push_back({how, true_colour});
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Requests, ClosingDuringADecodeTest, ::testing::ValuesIn(CloseRuns()),
                         [](const auto& info) {
                           return std::string(info.param.how.name) +
                                  (info.param.true_colour ? "TrueColour" : "");
                         });

TEST_F(DuringDecodeTest, APauseOrCtrlDotStopsTheDecodeAndLeavesTheWindowAsAFailureDoes) {
  for (bool true_colour : {false, true}) {
    SCOPED_TRACE(true_colour ? "true colour" : "1.1 view");
    SetUp();
    std::string path = PhotoFile("stopped.jpg", 64, 2000, true_colour ? "-progressive" : "");
    std::string other = AddGreyPicture("other.jpg", 16, 16);
    // The decoder keeps its working blocks from one decode to the next: a first decode of the
    // file makes them.
    if (!true_colour) {
      ASSERT_TRUE(DecodeFile(path).ok());
    }
    long blocks_before = 0;
    headless::WhenIdle([&] {
      blocks_before = BlocksInUse();
      headless::ForgetTexts();
      UserDroppedFiles(Window(), {path});
    });
    headless::WhenPeeking([&] {
      EXPECT_TRUE(UserDroppedFiles(Window(), {other})) << "dropped during the decode";
      PressKey(VK_PAUSE, 0);
    });
    headless::WhenIdle([&] {
      EXPECT_EQ(display.image, nullptr);
      EXPECT_EQ(shell.path, path) << "nothing waits after a stop";
      // Told to stop, the decode ends on its own and frees what it made.
      WaitForPictureThreads();
      EXPECT_EQ(GlobalBlocksInUse(), 0);
      EXPECT_EQ(BlocksInUse(), blocks_before) << "no more than the decoder keeps for the next";
      if (true_colour) {
        EXPECT_TRUE(headless::DrewText(Window(), "stopped.jpg: the decode was stopped"));
      } else {
        // The caption is not rewritten: no picture's size, as after a failure.
        EXPECT_EQ(Caption().find("64x2000"), std::string::npos) << Caption();
      }
      EXPECT_TRUE(EnabledByPosition(0));
      // A decode that runs to its end again, stopped by Ctrl+. this time at the first round.
      headless::WhenPeeking([] { PressKey(VK_OEM_PERIOD, MK_CONTROL); });
      UserChoseMenuItem(Window(), CMD_REDRAW);
    });
    headless::WhenIdle([&] {
      EXPECT_EQ(display.image, nullptr);
      UserChoseMenuItem(Window(), CMD_REDRAW);
    });
    viewer.true_colour_option = true_colour;
    Run();
    EXPECT_NE(display.image, nullptr) << "the last Redraw ran to its end";
    EXPECT_TRUE(headless::MessageBoxes().empty());
    TearDown();
  }
}

TEST_F(DuringDecodeTest, AQuitAsksTheAboutBoxToCloseAndThenTheWindow) {
  headless::WhenIdle([] {
    headless::WhenDialogOpens([](HWND) { UserAskedToQuit(); });
    UserChoseMenuItem(Window(), CMD_ABOUT);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(headless::ScriptRanOut());
  EXPECT_EQ(Window(), nullptr);
}

}  // namespace
