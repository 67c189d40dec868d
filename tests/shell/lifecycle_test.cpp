// SPDX-License-Identifier: MIT
// Ending the program: Exit and the close button free the picture and the palette and end the
// message loop; and dropped files outside a decode.
#include <filesystem>
#include <functional>

#include "platform/core/memory.h"
#include "platform/window/drop_files.h"
#include "platform/window/paint.h"
#include "platform/window/user_input.h"
#include "platform/window/window.h"
#include "shell/display.h"
#include "shell/shell_state.h"
#include "tests/shell/viewer_fixture.h"

namespace {

using LifecycleTest = ViewerTest;

// A way of ending the program. The name becomes the last part of the test's name, and the plain
// function pointer means that the lambdas in the table cannot capture anything.
struct EndCase {
  const char* name;
  void (*end)();
};

const EndCase END_CASES[] = {
    {"Exit", [] { EXPECT_TRUE(UserChoseMenuItem(ViewerTest::Window(), CMD_EXIT)); }},
    {"CloseButton", [] { EXPECT_TRUE(UserAskedToClose(ViewerTest::Window())); }},
};

class EndTest : public ViewerTest, public ::testing::WithParamInterface<EndCase> {};

// The counts and the window handle are taken while the picture is still shown, just before the
// end, and compared once Run has returned.
TEST_P(EndTest, FreesThePictureAndThePaletteAndQuits) {
  std::string path = AddGreyPicture("shown.jpg", 100, 80);
  long blocks_while_shown = 0, palettes_while_shown = 0;
  HWND window = nullptr;
  headless::WhenIdle([&] {
    window = Window();
    blocks_while_shown = BlocksInUse();
    palettes_while_shown = GdiObjectsInUse();
    GetParam().end();
  });
  EXPECT_EQ(Run(path.c_str()), 0);
  // Run also returns when the script has no steps left; this tells a real quit from that.
  EXPECT_FALSE(headless::ScriptRanOut()) << "the message loop ended by itself";
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(display.image, nullptr);
  EXPECT_EQ(palettes_while_shown, 1);
  EXPECT_EQ(GdiObjectsInUse(), 0);
  // Exactly one block fewer than while the picture was shown: the picture's own. Other blocks may
  // still be in use, so the count is not compared with zero.
  EXPECT_EQ(BlocksInUse(), blocks_while_shown - 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, EndTest, ::testing::ValuesIn(END_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, ExitWithNoPictureQuitsToo) {
  Choose(CMD_EXIT);
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(headless::ScriptRanOut());
  EXPECT_EQ(GdiObjectsInUse(), 0);
}

// The three sizes differ, so the caption tells which file was decoded, and a list of just one
// caption shows that the other two were not opened in passing.
TEST_F(LifecycleTest, OfSeveralDroppedFilesTheFirstIsOpened) {
  AddGreyPicture("one.jpg", 16, 16);
  AddGreyPicture("two.jpg", 24, 24);
  AddGreyPicture("three.jpg", 32, 32);
  headless::WhenIdle([] {
    EXPECT_TRUE(UserDroppedFiles(Window(), {"one.jpg", "two.jpg", "three.jpg"}));
  });
  Run();
  EXPECT_EQ(headless::Captions(), (std::vector<std::string>{"Kestrix 1.1 <one.jpg 16x16  Y >"}));
  EXPECT_EQ(shell.path, "one.jpg");
}

// Exit comes first within the same step, so the drop arrives when the program is already ending.
// Its handle must be released even though the file is never opened.
TEST_F(LifecycleTest, ADropStillQueuedWhenTheWindowEndsIsReleased) {
  AddGreyPicture("one.jpg", 16, 16);
  headless::WhenIdle([] {
    EXPECT_TRUE(UserChoseMenuItem(Window(), CMD_EXIT));
    EXPECT_TRUE(UserDroppedFiles(Window(), {"one.jpg"}));
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(headless::ScriptRanOut());
  EXPECT_EQ(DropsInUse(), 0);
  EXPECT_TRUE(headless::Captions().empty()) << "nothing decoded after Exit";
}

TEST_F(LifecycleTest, ADecodeThatRunsOutOfMemorySaysSo) {
  std::string path = AddGreyPicture("big.jpg", 300, 200);
  headless::WhenIdle([] {
    // The picture has been shown by now, so the failures hit the decode that Redraw starts. The
    // next step ends them, and the old picture must be gone rather than kept beside the message.
    FailAllocations(0, 1000);
    UserChoseMenuItem(Window(), CMD_REDRAW);
  });
  headless::WhenIdle([] { FailAllocations(0, 0); });
  Run(path.c_str());
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text, "out of memory...\n");
  EXPECT_EQ(display.image, nullptr);
}

// A box up when the user closes the window behind it, and then when the program is told to end
// (the session, a signal): the close is refused while the box is up; the end ends the box as
// cancelled, the window closes within the box's own loop, and the call that showed the box
// comes back to a window that is gone, leaving nothing behind.
TEST_F(LifecycleTest, TheProgramToldToEndDuringABoxEndsWell) {
  struct Case {
    const char* name;
    std::function<void()> show;  // brings up the box, from a picture shown
  };
  const Case cases[] = {
      {"the Open dialog", [] { UserPressedKey(Window(), 'O', MK_CONTROL); }},
      {"a decode's message box",
       [this] { UserDroppedFiles(Window(), {AddFile("text.jpg", Bytes{'n', 'o', 't'})}); }},
      {"the box that offers true colour",
       [] { UserDroppedFiles(Window(), {PhotoFile("offer.jpg", 40, 30, "-progressive")}); }},
      {"the Delete confirmation", [] { UserPressedKey(Window(), VK_DELETE, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::string shown = PhotoFile("shown.jpg", 64, 48);
    HWND window = nullptr;
    bool closed_behind = true;
    headless::WhileBoxIsUp([&] {
      window = Window();
      closed_behind = UserAskedToClose(window);
      UserAskedToQuit();
    });
    headless::WhenIdle(c.show);
    EXPECT_EQ(Run(shown.c_str()), 0);
    EXPECT_FALSE(closed_behind) << "a close taken while the box was up";
    EXPECT_NE(window, nullptr) << "no box came";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(headless::ScriptRanOut());
    EXPECT_TRUE(std::filesystem::exists(shown)) << "nothing deleted";
    WaitForPictureThreads();
    EXPECT_EQ(display.image, nullptr);
    EXPECT_EQ(GlobalBlocksInUse(), 0);
    EXPECT_EQ(GdiObjectsInUse(), 0);
    TearDown();
  }
}

}  // namespace
