// SPDX-License-Identifier: MIT
// The window's thread never waits on a file or a decode: a FIFO made in place of the shown file
// is refused at once, a file whose open never returns holds back neither the window, nor a step
// away from it, nor the end of the program, and a folder of a hundred thousand pictures is listed
// once, off the window's thread, and then stepped through in memory. In both views.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/memory.h"
#include "platform/window/menu.h"
#include "platform/window/user_input.h"
#include "shell/display.h"
#include "shell/information.h"
#include "shell/picture/current_picture.h"
#include "shell/picture/folder_listing.h"
#include "shell/shell_state.h"
#include "shell/shown_picture.h"
#include "shell/viewer_state.h"
#include "tests/shell/viewer_fixture.h"

namespace {

struct View {
  const char* name;
  bool true_colour;
};

class NeverWaitsTest : public ViewerTest, public ::testing::WithParamInterface<View> {
 protected:
  std::string Grey(const std::string& name, int width, int height) {
    return WriteInFolder(name, FlatPicture(width, height, {{1, 1, 1, 0}}, 100));
  }
  // The message that the view gives for a file it cannot open: in a box, or in the window.
  static std::string CannotOpenTold() {
    if (GetParam().true_colour) return shown_picture.failure;
    return headless::MessageBoxes().empty() ? "" : headless::MessageBoxes().back().text;
  }
};

TEST_P(NeverWaitsTest, AFifoInPlaceOfTheShownFileIsRefusedAtOnce) {
  MakeFolder(std::string("fifo-") + GetParam().name);
  std::string a = Grey("a.jpg", 32, 24);
  viewer.true_colour_option = GetParam().true_colour;
  headless::WhenIdle([&] {
    ASSERT_NE(display.image, nullptr);
    std::filesystem::remove(a);
    ASSERT_EQ(mkfifo(a.c_str(), 0600), 0);
    // The panel reads the file's details; Redraw decodes it again.
    Key('I');
    Key(VK_F5);
  });
  headless::WhenIdle([&] {
    EXPECT_EQ(display.image, nullptr);
    std::string told = CannotOpenTold();
    EXPECT_EQ(told.rfind("Can't open " + a + "...", 0), 0u) << told;
    // The panel has no bytes or date of a FIFO's, but the name.
    EXPECT_NE(std::string(InformationText()).find("Name: a.jpg"), std::string::npos);
    Key('Q', MK_CONTROL);
  });
  EXPECT_EQ(Run(a.c_str()), 0);
  EXPECT_FALSE(headless::ScriptRanOut());
  EXPECT_EQ(headless::IdleStepsLeft(), 0u);
}

TEST_P(NeverWaitsTest, AStuckDecodeStopsAtOnceAndTheStepBackGoesOn) {
  MakeFolder(std::string("stuck-") + GetParam().name);
  std::string a = Grey("a.jpg", 32, 24);
  std::string b = Grey("b.jpg", 48, 16);
  viewer.true_colour_option = GetParam().true_colour;
  HoldFile(b.c_str());
  bool decoding_while_held = false;
  headless::WhenIdle([&] {
    // While b's open does not return: the window serves the user, and Ctrl+. ends the decode.
    headless::WhenPeeking([&] {
      decoding_while_held = Decoding() && FileOperationsHeld() > 0;
      EXPECT_TRUE(EnabledByPosition(2)) << "Help";
      Key(VK_OEM_PERIOD, MK_CONTROL);
    });
    Key(VK_SPACE);
  });
  headless::WhenIdle([&] {
    EXPECT_FALSE(Decoding());
    EXPECT_EQ(shell.path, b);
    EXPECT_EQ(display.image, nullptr);
    EXPECT_TRUE(EnabledByPosition(0)) << "File";
    EXPECT_GT(FileOperationsHeld(), 0) << "the stuck open is left to end on its own";
    Key(VK_BACK);
  });
  headless::WhenIdle([&] {
    EXPECT_EQ(shell.path, a);
    ASSERT_NE(display.image, nullptr);
    Key('Q', MK_CONTROL);
  });
  EXPECT_EQ(Run(a.c_str()), 0);
  EXPECT_TRUE(decoding_while_held);
  EXPECT_FALSE(headless::ScriptRanOut());
  ReleaseHeldFiles();
  WaitForPictureThreads();
  EXPECT_EQ(GlobalBlocksInUse(), 0);
  EXPECT_EQ(InputFilesOpen(), 0);
}

TEST_P(NeverWaitsTest, AStuckReadAheadHoldsBackNeitherAStepNorTheEnd) {
  MakeFolder(std::string("stuck-ahead-") + GetParam().name);
  std::string a = Grey("a.jpg", 32, 24);
  std::string b = Grey("b.jpg", 48, 16);
  std::string c = Grey("c.jpg", 16, 16);
  viewer.true_colour_option = GetParam().true_colour;
  // From b forwards, c is read ahead: its file system never answers.
  HoldFile(c.c_str());
  headless::WhenIdle([&] {
    EXPECT_EQ(shell.path, b);
    // The read-ahead runs on its own thread: the step is taken once it is stuck in c's open.
    EXPECT_TRUE(WaitUntil([] { return FileOperationsHeld() >= 1; })) << "c is read ahead";
    Key(VK_BACK);
  });
  headless::WhenIdle([&] {
    EXPECT_EQ(shell.path, a);
    EXPECT_NE(display.image, nullptr);
    EXPECT_GE(FileOperationsHeld(), 1);
    Key('Q', MK_CONTROL);
  });
  EXPECT_EQ(Run(b.c_str()), 0);
  // The program's end did not wait for the read-ahead, which is still held.
  EXPECT_FALSE(headless::ScriptRanOut());
  EXPECT_FALSE(IsWindow(Window()));
  EXPECT_GE(FileOperationsHeld(), 1);
  ReleaseHeldFiles();
  WaitForPictureThreads();
  EXPECT_EQ(GlobalBlocksInUse(), 0);
  EXPECT_EQ(InputFilesOpen(), 0);
}

TEST_P(NeverWaitsTest, AFolderOfAHundredThousandPicturesIsListedOnceAndSteppedInMemory) {
  MakeFolder(std::string("hundred-thousand-") + GetParam().name);
  // Hard links to a few pictures (a file system takes some 65,000 links to one file).
  constexpr int COUNT = 100000, LINKS_EACH = 50000;
  std::vector<std::string> pictures;
  for (int i = 0; i < COUNT; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p%06d.jpg", i);
    if (i % LINKS_EACH == 0) {
      pictures.push_back(Grey(name, 16, 16));
      continue;
    }
    ASSERT_EQ(link(pictures.back().c_str(), (folder_ + "/" + name).c_str()), 0) << name;
  }
  viewer.true_colour_option = GetParam().true_colour;
  std::string middle = folder_ + "/p050000.jpg";
  int listings_before = FolderListingsMade();
  headless::WhenIdle([] {
    Key(VK_SPACE);
    Key(VK_SPACE);
  });
  headless::WhenIdle([&] {
    EXPECT_EQ(shell.path, folder_ + "/p050002.jpg");
    Key(VK_BACK);
  });
  headless::WhenIdle([&] {
    EXPECT_EQ(shell.path, folder_ + "/p050001.jpg");
    if (GetParam().true_colour) {
      EXPECT_EQ(shown_picture.place, "(50002/100000)");
    }
    EXPECT_EQ(FolderListingsMade() - listings_before, 1);
  });
  Run(middle.c_str());
  EXPECT_EQ(headless::IdleStepsLeft(), 0u);
  std::filesystem::remove_all(folder_);
}

INSTANTIATE_TEST_SUITE_P(Views, NeverWaitsTest,
                         ::testing::Values(View{"Kestrix", false}, View{"TrueColour", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
