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
    during.closed = UserAskedToClose(Window());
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
    decoding_while_open = viewer.decodes_running == 1;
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
// decode. Open, Redraw, Exit and Close then do nothing.
struct BatchCase {
  const char* name;
  void (*second)();
};

const BatchCase BATCH_CASES[] = {
    {"Redraw", [] { UserChoseMenuItem(ViewerTest::Window(), CMD_REDRAW); }},
    {"Exit", [] { UserChoseMenuItem(ViewerTest::Window(), CMD_EXIT); }},
    {"CloseButton", [] { UserAskedToClose(ViewerTest::Window()); }},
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
  EXPECT_EQ(display.image, nullptr);
  EXPECT_EQ(GlobalBlocksInUse(), 0);
  EXPECT_EQ(InputFilesOpen(), 0);
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

}  // namespace
