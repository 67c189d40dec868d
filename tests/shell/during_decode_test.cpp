// What the window does while a decode runs inside the progress pump: the commands that start a
// decode are disabled, the About box opens and suspends the decode, and dropped files wait.
#include "platform/window/dialog.h"
#include "platform/window/user_input.h"
#include "shell/shell_state.h"
#include "tests/shell/viewer_fixture.h"

namespace {

using DuringDecodeTest = ViewerTest;

TEST_F(DuringDecodeTest, FileDisplayAndCloseAreDisabledThenEnabledAgain) {
  std::string path = AddGreyPicture("slow.jpg", 64, 480);
  struct {
    bool file, display, help, close, open_chosen, grey_chosen, closed;
  } during{};
  headless::WhenPeeking([&] {
    during.file = EnabledByPosition(0);
    during.display = EnabledByPosition(1);
    during.help = EnabledByPosition(2);
    during.close = CloseEnabled();
    during.open_chosen = UserChoseMenuItem(Window(), CMD_OPEN);
    during.grey_chosen = UserChoseMenuItem(Window(), CMD_GRAY_ONLY);
    during.closed = UserAskedToClose(Window());
    UserPressedKey(Window(), 'O', MK_CONTROL);
    UserPressedKey(Window(), VK_F5, 0);
  });
  Run(path.c_str());
  EXPECT_FALSE(during.file);
  EXPECT_FALSE(during.display);
  EXPECT_TRUE(during.help);
  EXPECT_FALSE(during.close);
  EXPECT_FALSE(during.open_chosen);
  EXPECT_FALSE(during.grey_chosen);
  EXPECT_FALSE(during.closed);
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
    decoding_while_open = shell.decoding;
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

TEST_F(DuringDecodeTest, TheWindowResizesAndScrollsDuringADecode) {
  std::string path = AddGreyPicture("slow.jpg", 64, 480);
  headless::WhenPeeking([] { UserResizedWindow(Window(), 300, 200); });
  headless::WhenPeeking([] {
    EXPECT_EQ(ClientRect().right, 300 - 8);
    EXPECT_EQ(ClientRect().bottom, 200 - 48);
  });
  Run(path.c_str());
  // The fit after the decode sets the picture's size again.
  EXPECT_EQ(ClientRect().right, 64);
  EXPECT_EQ(ClientRect().bottom, 480);
}

}  // namespace
