// SPDX-License-Identifier: MIT
// Bad files in the viewer: each failed decode shows the decoder's message, and the window stays
// usable: its menus work again and the next good file shows.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/memory.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/user_input.h"
#include "shell/display.h"
#include "shell/resources.h"
#include "shell/shell_state.h"
#include "tests/shell/viewer_fixture.h"
#include "tests/support/pictures.h"

namespace {

class BadFilesTest : public ViewerTest {};

struct BadFile {
  const char* name;
  // Runs inside the test body, because the file has to be made through the fixture of the running
  // test.
  std::function<std::string(BadFilesTest&)> make;  // returns the path to drop
  std::string message;                             // "%s" stands for the path
  bool out_of_memory = false;
};

// A grey picture cut inside its entropy-coded data.
Bytes Truncated() {
  Bytes bytes = FlatPicture(64, 48, {{1, 1, 1, 0}}, 40);
  // Six bytes are more than the two of an end-of-image marker, so the cut takes coded data as
  // well.
  bytes.resize(bytes.size() - 6);
  return bytes;
}

// Replaces the first "%s" and no later one; a message without it, such as the out-of-memory one,
// comes back unchanged. "Can't open %s..." with /nonexistent/none.jpg becomes "Can't open
// /nonexistent/none.jpg...".
std::string Expand(const std::string& message, const std::string& path) {
  std::string text = message;
  size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

class BadFileThenGoodTest : public BadFilesTest, public ::testing::WithParamInterface<BadFile> {};

// The three idle steps are queued here and run in order inside Run(): drop the bad file, look at
// the window, drop the good file. What must hold between the two decodes therefore has to be
// checked in the middle step.
TEST_P(BadFileThenGoodTest, TheMessageShowsAndTheNextGoodFileToo) {
  const BadFile& c = GetParam();
  std::string bad = c.make(*this);
  std::string good = AddGreyPicture("good.jpg", 96, 64);
  bool out_of_memory = c.out_of_memory;
  headless::WhenIdle([bad, out_of_memory] {
    // Set inside the step, right before the drop, so that writing the files and opening the window
    // are not affected.
    if (out_of_memory) FailAllocations(0, 1000);
    EXPECT_TRUE(UserDroppedFiles(Window(), {bad}));
  });
  headless::WhenIdle([] {
    // Undoes the setting of the step before, or the good file's decode could run out of memory
    // too.
    FailAllocations(0, 0);
    EXPECT_TRUE(EnabledByPosition(0));
    EXPECT_TRUE(EnabledByPosition(1));
    EXPECT_TRUE(CloseEnabled());
    EXPECT_EQ(display.image, nullptr);
  });
  headless::WhenIdle([good] { EXPECT_TRUE(UserDroppedFiles(Window(), {good})); });
  Run();
  // One box in total shows that the good file added no message of its own; it also guards the
  // index below.
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text, Expand(c.message, bad));
  EXPECT_EQ(Caption(), "Kestrix 1.1 <good.jpg 96x64  Y >");
  Image expected = DecodeFile(good);
  EXPECT_TRUE(ShowsPicture(expected, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFileThenGoodTest,
    ::testing::Values(
        BadFile{"missing", [](BadFilesTest&) { return std::string("/nonexistent/none.jpg"); },
                "Can't open %s...\n"},
        BadFile{"directory", [](BadFilesTest&) { return TestFolder(); }, "Can't open %s...\n"},
        BadFile{"empty", [](BadFilesTest& t) { return t.AddFile("empty.jpg", {}); },
                "%s doesn't look like a JPEG...\n"},
        BadFile{"cut_inside_the_scan",
                [](BadFilesTest& t) { return t.AddFile("cut.jpg", Truncated()); },
                "Unexpected EOF %s...\n"},
        BadFile{"progressive",
                [](BadFilesTest& t) {
                  // A well-formed frame header: 8 bits, 8 x 8, one component with 1x1 sampling.
                  // The marker C2, progressive, is what the decoder rejects, and the message names
                  // it in hex.
                  return t.AddFile(
                      "progressive.jpg",
                      JpegWriter().Soi().Segment(0xC2, {8, 0, 8, 0, 8, 1, 1, 0x11, 0}).bytes());
                },
                "%s: Marker c2 shouldn't be here!\n"},
        BadFile{"out_of_memory",
                [](BadFilesTest& t) { return t.AddGreyPicture("big.jpg", 640, 480); },
                "out of memory...\n", true}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; });

TEST_F(BadFilesTest, AFailedDecodeAfterAPictureLeavesTheWindowToScrollAndRedraw) {
  std::string large = AddGreyPicture("large.jpg", 1000, 900);
  std::string bad = AddFile("bad.jpg", Truncated());
  headless::WhenIdle([large] { EXPECT_TRUE(UserDroppedFiles(Window(), {large})); });
  headless::WhenIdle([bad] { EXPECT_TRUE(UserDroppedFiles(Window(), {bad})); });
  // The bars keep the last picture's ranges; scrolling is still served, and Redraw of the
  // bad file fails again with the same message.
  headless::WhenIdle([] { SendMessage(Window(), WM_VSCROLL, SB_LINEDOWN, 0); });
  Choose(CMD_REDRAW);
  Run();
  // One message from the drop of the bad file and one from Redraw.
  ASSERT_EQ(headless::MessageBoxes().size(), 2u);
  EXPECT_EQ(headless::MessageBoxes()[1].text, "Unexpected EOF bad.jpg...\n");
  // One line down from 0 is 8 pixels, and the failed Redraw does not reset the position.
  EXPECT_EQ(display.vscroll_pos, 8);
  EXPECT_EQ(display.image, nullptr);
}

}  // namespace
