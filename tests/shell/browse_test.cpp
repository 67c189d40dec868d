// SPDX-License-Identifier: MIT
// Stepping through the pictures of the shown file's folder with Space, Backspace, N and P: in a
// file manager's order, past a file that fails, wrapping at both ends, deferred during a decode
// as a drop is; and Ctrl+Q and Ctrl+W, which close as Exit does but not during a decode.
#include <functional>
#include <utility>

#include "platform/window/user_input.h"
#include "shell/display.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/viewer_state.h"
#include "tests/shell/viewer_fixture.h"
#include "tests/support/pictures.h"

namespace {

class BrowseTest : public ViewerTest {
 protected:
  std::string WriteGrey(const std::string& name, int width, int height) {
    return WriteInFolder(name, FlatPicture(width, height, {{1, 1, 1, 0}}, 100));
  }
  // The captions of the pictures shown, without the percentages.
  // The captions of the pictures shown, without the progress captions. A true-colour caption
  // gains the picture's place in its folder once the folder's listing has come, which may be
  // after the picture: the caption without the place is then left out.
  static std::vector<std::string> PictureCaptions() {
    std::vector<std::string> pictures;
    for (const std::string& caption : headless::Captions()) {
      if (caption.find('%') != std::string::npos) continue;
      size_t place = caption.find(" (");
      if (!pictures.empty() && place != std::string::npos &&
          pictures.back() == caption.substr(0, place) + caption.substr(caption.find(')') + 1))
        pictures.pop_back();
      pictures.push_back(caption);
    }
    return pictures;
  }
};

// A grey picture cut inside its entropy-coded data.
Bytes Truncated() {
  Bytes bytes = FlatPicture(64, 48, {{1, 1, 1, 0}}, 40);
  bytes.resize(bytes.size() - 6);
  return bytes;
}

TEST_F(BrowseTest, TheKeysStepThroughTheFolderInOrderPastAFailureAndWrapAround) {
  MakeFolder("browse");
  std::string first = WriteGrey("Pic1.jpg", 16, 16);
  WriteGrey("pic2.JPEG", 24, 24);
  std::string bad = WriteInFolder("pic3.jpg", Truncated());
  WriteGrey("PIC10.jpg", 32, 32);
  WriteInFolder("notes.txt", {1, 2, 3});
  for (UINT key : std::vector<UINT>{VK_SPACE, 'N', VK_SPACE, VK_SPACE, VK_BACK, 'P', 'P'})
    KeyWhenIdle(key);
  Run(first.c_str());
  EXPECT_EQ(PictureCaptions(), (std::vector<std::string>{
                                   "Kestrix 1.1 <Pic1.jpg 16x16  Y >",
                                   "Kestrix 1.1 <pic2.JPE 24x24  Y >",
                                   // pic3.jpg fails: its message, and the caption stays
                                   "Kestrix 1.1 <PIC10.jpg 32x32  Y >",
                                   "Kestrix 1.1 <Pic1.jpg 16x16  Y >",   // wrapped forwards
                                   "Kestrix 1.1 <PIC10.jpg 32x32  Y >",  // and backwards
                                   // pic3.jpg again
                                   "Kestrix 1.1 <pic2.JPE 24x24  Y >",
                               }));
  ASSERT_EQ(headless::MessageBoxes().size(), 2u);
  for (const auto& box : headless::MessageBoxes())
    EXPECT_EQ(box.text, "Unexpected EOF " + bad + "...\n");
}

TEST_F(BrowseTest, KeysWithControlOrAltDoNotStep) {
  MakeFolder("modifiers");
  std::string first = WriteGrey("a.jpg", 16, 16);
  WriteGrey("b.jpg", 24, 24);
  KeyWhenIdle(VK_SPACE, MK_CONTROL);
  KeyWhenIdle('N', MK_ALT);
  KeyWhenIdle('P', MK_CONTROL);
  Run(first.c_str());
  EXPECT_EQ(PictureCaptions(), (std::vector<std::string>{"Kestrix 1.1 <a.jpg 16x16  Y >"}));
}

TEST_F(BrowseTest, WithoutAFileTheKeysDoNothing) {
  KeyWhenIdle(VK_SPACE);
  KeyWhenIdle(VK_BACK);
  Run();
  EXPECT_TRUE(headless::Captions().empty());
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(BrowseTest, KeysDuringADecodeWaitAndAddUp) {
  MakeFolder("during");
  std::string first = WriteGrey("a.jpg", 64, 480);
  WriteGrey("b.jpg", 16, 16);
  WriteGrey("c.jpg", 24, 24);
  WriteGrey("d.jpg", 32, 32);
  headless::WhenPeeking([] { Key(VK_SPACE); });
  headless::WhenPeeking([first] {
    EXPECT_EQ(shell.path, first) << "no second decode inside the first";
    Key(VK_SPACE);
    Key(VK_SPACE);
    Key(VK_BACK);
  });
  Run(first.c_str());
  EXPECT_EQ(headless::PeekStepsLeft(), 0u);
  // b, c, d, then back to c: one decode after the first, of the last file chosen.
  EXPECT_EQ(PictureCaptions(), (std::vector<std::string>{"Kestrix 1.1 <a.jpg 64x480  Y >",
                                                         "Kestrix 1.1 <c.jpg 24x24  Y >"}));
  EXPECT_EQ(shell.path, folder_ + "/c.jpg");
}

TEST_F(BrowseTest, AKeyAfterADropDuringADecodeStepsFromTheDroppedFile) {
  MakeFolder("drop");
  std::string first = WriteGrey("a.jpg", 64, 480);
  WriteGrey("b.jpg", 16, 16);
  std::string c = WriteGrey("c.jpg", 24, 24);
  WriteGrey("d.jpg", 32, 32);
  headless::WhenPeeking([c] {
    EXPECT_TRUE(UserDroppedFiles(Window(), {c}));
    Key('N');
  });
  Run(first.c_str());
  EXPECT_EQ(headless::PeekStepsLeft(), 0u);
  EXPECT_EQ(PictureCaptions(), (std::vector<std::string>{"Kestrix 1.1 <a.jpg 64x480  Y >",
                                                         "Kestrix 1.1 <d.jpg 32x32  Y >"}));
}

TEST_F(BrowseTest, InTrueColourTheKeysStepThroughTheFolderAsWell) {
  MakeFolder("true-colour");
  std::string first = WriteGrey("a.jpg", 16, 16);
  std::string progressive =
      EncodeWithCjpeg(GeneratePicture(40, 30, 3), "-progressive", "true-colour/b.jpg");
  KeyWhenIdle(VK_SPACE);
  KeyWhenIdle(VK_SPACE);
  viewer.true_colour_option = 1;
  Run(first.c_str());
  // With each picture's place in the folder, in the true-colour view's caption.
  EXPECT_EQ(PictureCaptions(), (std::vector<std::string>{
                                   "a.jpg (1/2) 16x16 grey - Kestrix",
                                   "b.jpg (2/2) 40x30 progressive 4:2:0 - Kestrix",
                                   "a.jpg (1/2) 16x16 grey - Kestrix",
                               }));
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

// The mouse as in other viewers: in true colour, while the picture fits the window, the wheel
// steps (a notch towards the user to the next picture, small turns adding up to a notch); the
// forward and back buttons step in either view; where the picture is larger than the window, and
// in the 1.1 view, the wheel scrolls.
TEST_F(BrowseTest, TheWheelAndTheSideButtonsStepAsTheKeysDo) {
  MakeFolder("mouse");
  std::string first = WriteGrey("a.jpg", 16, 16);
  WriteGrey("b.jpg", 24, 24);
  WriteGrey("c.jpg", 2000, 1600);  // larger than the window, at half size too
  auto when_idle = [](std::function<void()> act) { headless::WhenIdle(std::move(act)); };
  when_idle([] { UserTurnedWheel(Window(), -WHEEL_DELTA, 0, false); });
  when_idle([] { UserPressedSideButton(Window(), true, 5, 5, 0); });
  // c.jpg, not fitted, is larger than the window: the wheel scrolls it.
  when_idle([] { UserTurnedWheel(Window(), -WHEEL_DELTA, 0, false); });
  when_idle([] {
    EXPECT_GT(display.vscroll_pos, 0);
    UserPressedSideButton(Window(), false, 5, 5, 0);
  });
  when_idle([] {
    for (int turn = 0; turn < 3; ++turn) UserTurnedWheel(Window(), WHEEL_DELTA / 3, 0, false);
  });
  when_idle([] { viewer.true_colour_option = 0; });
  when_idle([] {
    // The 1.1 view: the side button steps, the wheel does not.
    UserPressedSideButton(Window(), true, 5, 5, 0);
  });
  when_idle([] { UserTurnedWheel(Window(), -WHEEL_DELTA, 0, false); });
  viewer.true_colour_option = 1;
  viewer.zoom_to_window_option = 0;
  Run(first.c_str());
  EXPECT_EQ(PictureCaptions(), (std::vector<std::string>{
                                   "a.jpg (1/3) 16x16 grey - Kestrix",
                                   "b.jpg (2/3) 24x24 grey - Kestrix",
                                   // (c.jpg's caption, at half size, has its "50%")
                                   "b.jpg (2/3) 24x24 grey - Kestrix",
                                   "a.jpg (1/3) 16x16 grey - Kestrix",
                                   "Kestrix 1.1 <b.jpg 24x24  Y >",
                               }));
}

// Files named together on the command line are browsed among themselves, in the order given,
// with their places among them in the true-colour caption; a file opened from elsewhere goes
// back to browsing its folder.
TEST_F(BrowseTest, SeveralFilesGivenAreBrowsedAmongThemselvesInTheirOrder) {
  MakeFolder("given");
  std::string a = WriteGrey("a.jpg", 16, 16);
  std::string b = WriteGrey("b.jpg", 24, 24);
  std::string c = WriteGrey("c.jpg", 32, 32);
  MakeFolder("given-elsewhere");
  std::string e = WriteGrey("e.jpg", 40, 40);
  GiveFiles({c, a, e});
  KeyWhenIdle(VK_SPACE);
  KeyWhenIdle(VK_SPACE);
  KeyWhenIdle(VK_SPACE);
  KeyWhenIdle(VK_BACK);
  headless::WhenIdle([b] { UserDroppedFiles(Window(), {b}); });
  KeyWhenIdle(VK_SPACE);
  viewer.true_colour_option = 1;
  Run(c.c_str());
  EXPECT_EQ(PictureCaptions(), (std::vector<std::string>{
                                   "c.jpg (1/3) 32x32 grey - Kestrix",
                                   "a.jpg (2/3) 16x16 grey - Kestrix",
                                   "e.jpg (3/3) 40x40 grey - Kestrix",
                                   "c.jpg (1/3) 32x32 grey - Kestrix",  // wrapped
                                   "e.jpg (3/3) 40x40 grey - Kestrix",
                                   "b.jpg (2/3) 24x24 grey - Kestrix",  // its folder's place
                                   "c.jpg (3/3) 32x32 grey - Kestrix",
                               }));
}

// A folder named alone shows its first picture, in the file manager's order; one without
// pictures leaves the window empty, without a box.
TEST_F(BrowseTest, AFolderGivenShowsItsFirstPicture) {
  std::string folder = MakeFolder("given-folder");
  WriteGrey("pic10.jpg", 32, 32);
  WriteGrey("Pic2.jpg", 24, 24);
  GiveFolder(folder);
  Run("");
  EXPECT_EQ(PictureCaptions(), (std::vector<std::string>{"Kestrix 1.1 <Pic2.jpg 24x24  Y >"}));
  headless::Reset();
  shell = ShellState{};
  GiveFolder(MakeFolder("given-empty-folder"));
  Run("");
  EXPECT_EQ(Caption(), "Kestrix 1.1");
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

struct QuitCase {
  const char* name;
  UINT key;
};

class QuitKeyTest : public BrowseTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitKeyTest, ClosesAsExitDoesButNotDuringADecode) {
  std::string path = AddGreyPicture("slow.jpg", 64, 480);
  UINT key = GetParam().key;
  headless::WhenPeeking([key] { Key(key, MK_CONTROL); });
  HWND window = nullptr;
  headless::WhenIdle([&window, key] {
    window = Window();
    EXPECT_EQ(Caption(), "Kestrix 1.1 <slow.jpg 64x480  Y >") << "the decode went on";
    Key(key, MK_CONTROL);
  });
  EXPECT_EQ(Run(path.c_str()), 0);
  EXPECT_EQ(headless::PeekStepsLeft(), 0u);
  EXPECT_FALSE(headless::ScriptRanOut()) << "the message loop ended by itself";
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(display.image, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Keys, QuitKeyTest,
                         ::testing::Values(QuitCase{"CtrlQ", 'Q'}, QuitCase{"CtrlW", 'W'}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
