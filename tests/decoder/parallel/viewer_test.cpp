// SPDX-License-Identifier: MIT
// The viewer while worker threads decode: the window's thread goes on serving the window through
// the progress pump, the caption's percentages come as the sequential decode gives them, in
// order and never back, the About box opens while the workers go on, and a damaged file shows
// the sequential decoder's message.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "decoder/decode_threads.h"
#include "platform/core/file.h"
#include "platform/core/memory.h"
#include "platform/window/dialog.h"
#include "platform/window/user_input.h"
#include "shell/picture/current_picture.h"
#include "shell/shell_state.h"
#include "shell/viewer_state.h"
#include "tests/shell/viewer_fixture.h"

namespace {

class ParallelViewerTest : public ViewerTest {
 public:
  void TearDown() override {
    Sequential();
    ViewerTest::TearDown();
  }
  // Every scan the parallel way, on four threads, in segments of about 1500 bytes.
  static void Parallel() {
    SetDecodeThreads(4);
    ForceParallelDecode(1500);
  }
  static void Sequential() {
    ForceParallelDecode(0);
    SetDecodeThreads(1);
  }
  // A grey photo of 320 x 896 pixels, with restart markers if `options` asks for them.
  std::string Photo(const std::string& name, const std::string& options = "") {
    std::ifstream in(PhotoFile(name, 320, 896, "-grayscale " + options), std::ios::binary);
    return AddFile(name, Bytes(std::istreambuf_iterator<char>(in), {}));
  }
  // The captions with a percentage, each repetition of the one before left out.
  static std::vector<std::string> DistinctProgressCaptions() {
    std::vector<std::string> distinct;
    for (const std::string& caption : ProgressCaptions()) {
      if (distinct.empty() || caption != distinct.back()) distinct.push_back(caption);
    }
    return distinct;
  }
};

TEST_F(ParallelViewerTest, PercentagesComeAsTheSequentialDecodeGivesThemNeverBack) {
  for (const char* options : {"", "-restart 2"}) {
    SCOPED_TRACE(options);
    // A run of the viewer from the start, sequential or parallel.
    auto captions = [this, options](bool parallel) {
      TearDown();
      SetUp();
      std::string path = Photo("p.jpg", options);
      parallel ? Parallel() : Sequential();
      Run(path.c_str());
      EXPECT_EQ(Caption(), "Kestrix 1.1 <p.jpg 320x896  Y >");
      return parallel ? DistinctProgressCaptions() : ProgressCaptions();
    };
    std::vector<std::string> expected = captions(false);
    ASSERT_GE(expected.size(), 13u);  // 896 lines: a percentage every 64
    EXPECT_EQ(captions(true), expected);
  }
}

TEST_F(ParallelViewerTest, TheWindowIsServedAllTheWayThrough) {
  std::string path = Photo("served.jpg");
  Parallel();
  int pumps = 0, while_decoding = 0;
  for (int i = 0; i < 200; ++i) {
    headless::WhenPeeking([&] {
      ++pumps;
      if (Decoding()) ++while_decoding;
    });
  }
  Run(path.c_str());
  // At least after every MCU row but the last, as the sequential decode serves it (112 rows).
  EXPECT_GE(pumps, 111);
  EXPECT_EQ(while_decoding, pumps);
}

TEST_F(ParallelViewerTest, TheAboutBoxOpensWhileTheWorkersGoOn) {
  std::string path = Photo("about.jpg", "-restart 1");
  Sequential();
  Image expected = DecodeFile(path);
  Parallel();
  bool decoding_while_open = false;
  headless::WhenPeeking([] { EXPECT_TRUE(UserChoseMenuItem(Window(), CMD_ABOUT)); });
  headless::WhenDialogOpens([&](HWND dialog) {
    decoding_while_open = Decoding();
    UserPressedDialogButton(dialog, IDOK);
  });
  Run(path.c_str());
  ASSERT_EQ(headless::Dialogs().size(), 1u);
  EXPECT_TRUE(decoding_while_open);
  EXPECT_EQ(Caption(), "Kestrix 1.1 <about.jpg 320x896  Y >");
  EXPECT_TRUE(ShowsPicture(expected, 0, 0));
}

TEST_F(ParallelViewerTest, ADamagedFileShowsTheSequentialMessage) {
  std::ifstream in(PhotoFile("d.jpg", 320, 896, "-grayscale"), std::ios::binary);
  Bytes bytes(std::istreambuf_iterator<char>(in), {});
  bytes.insert(bytes.begin() + static_cast<long>(bytes.size() * 2 / 3), {0xFF, 0xD9});
  std::string path = AddFile("d.jpg", bytes);
  Parallel();
  Run(path.c_str());
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text, "d.jpg: Marker d9 shouldn't be here!\n");
}

TEST_F(ParallelViewerTest, ACloseWhileTheWorkersDecodeStopsThemAndLeavesNothing) {
  for (const char* options : {"", "-restart 2"}) {
    SCOPED_TRACE(options);
    TearDown();
    SetUp();
    std::string path = Photo("closed.jpg", options);
    Parallel();
    headless::WhenPeeking([] { EXPECT_TRUE(UserAskedToClose(Window())); });
    EXPECT_EQ(Run(path.c_str()), 0);
    EXPECT_FALSE(headless::ScriptRanOut());
    EXPECT_EQ(Window(), nullptr);
    // The decode, told to stop, ends on its own and frees what it made.
    WaitForPictureThreads();
    EXPECT_EQ(GlobalBlocksInUse(), 0);
    EXPECT_EQ(InputFilesOpen(), 0);
    EXPECT_TRUE(headless::MessageBoxes().empty());
  }
}

}  // namespace
