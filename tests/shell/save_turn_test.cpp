// SPDX-License-Identifier: MIT
// Save turn (Ctrl+S): the view's turns and mirrors written into the file as its EXIF
// orientation, added to the file's own in true colour and alone in the 1.1 view; the file's
// permissions and times kept; nothing written without a turn; a file that cannot be read or
// written says so and stays as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "photo/orientation_writer.h"
#include "platform/window/window.h"
#include "shell/shown_picture.h"
#include "shell/viewer_state.h"
#include "tests/shell/viewer_fixture.h"
#include "tests/support/bmp_image.h"
#include "tests/support/scratch_files.h"
#include "tests/support/tmpfs_mount.h"
#include "tests/support/true_colour_pictures.h"

namespace {

using SaveTurnTest = ViewerTest;

uint8_t OrientationOfFile(const std::string& path) {
  return OrientationOfJpeg(ReadFileBytes(path));
}

struct SaveCase {
  const char* name;
  bool true_colour;
  uint16_t stored;  // the file's orientation before, 0 for a file without EXIF data
  std::vector<UINT> keys;
  uint8_t saved;
};

const SaveCase SAVE_CASES[] = {
    {"true colour, no EXIF, R", true, 0, {'R'}, 6},
    {"true colour, 6, R again", true, 6, {'R'}, 3},
    {"true colour, 6, M", true, 6, {'M'}, 5},
    {"true colour, 3, three quarters", true, 3, {'R', 'R', 'R'}, 6},
    {"1.1 view, 3, R", false, 3, {'R'}, 6},
};

TEST_F(SaveTurnTest, WritesTheViewsTurnAsTheFilesOrientationKeepingItsModeAndTimes) {
  for (const SaveCase& c : SAVE_CASES) {
    SCOPED_TRACE(c.name);
    SetUp();
    Bytes plain = ReadFileBytes(PhotoFile("save-plain.jpg", 60, 40));
    std::string path = WriteScratchFile(
        "save-turn.jpg", c.stored == 0 ? plain : WithApp1(plain, ExifOrientationSegment(c.stored)));
    chmod(path.c_str(), 0640);
    struct stat before {};
    stat(path.c_str(), &before);
    viewer.true_colour_option = c.true_colour;
    for (UINT key : c.keys) KeyWhenIdle(key);
    KeyWhenIdle('S', MK_CONTROL);
    headless::WhenIdle([] {
      EXPECT_EQ(shown_picture.view_turn, 1) << "the turn is the file's now";
      Key(VK_F5);
    });
    Run(path.c_str());
    EXPECT_TRUE(headless::MessageBoxes().empty());
    EXPECT_EQ(OrientationOfFile(path), c.saved);
    struct stat after {};
    stat(path.c_str(), &after);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // Decoded again, true colour stands the picture as it was turned.
    bool across = c.saved >= 5;
    if (c.true_colour) {
      EXPECT_NE(Caption().find(across ? " 40x60 " : " 60x40 "), std::string::npos) << Caption();
    }
    TearDown();
  }
}

TEST_F(SaveTurnTest, WithoutATurnNothingIsWritten) {
  std::string path = PhotoFile("save-none.jpg", 60, 40);
  Bytes before = ReadFileBytes(path);
  KeyWhenIdle('S', MK_CONTROL);
  KeyWhenIdle('M');
  KeyWhenIdle('M');  // mirrored and back: no turn
  KeyWhenIdle('S', MK_CONTROL);
  viewer.true_colour_option = 1;
  Run(path.c_str());
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(SaveTurnTest, AFileGoneSinceItWasShownSaysSo) {
  std::string gone = PhotoFile("save-gone.jpg", 60, 40);
  headless::WhenIdle([&] {
    std::filesystem::remove(gone);
    Key('R');
    Key('S', MK_CONTROL);
  });
  viewer.true_colour_option = 1;
  Run(gone.c_str());
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text, "Can't read " + gone + "...\n");
  EXPECT_FALSE(std::filesystem::exists(gone));
}

// Not to be written: a read-only file for a user, a read-only file system for root (who may
// write any file).
TEST_F(SaveTurnTest, AFileThatMayNotBeWrittenSaysSoAndStaysAsItWas) {
  std::string folder = ScratchPath("save-locked");
  std::filesystem::create_directories(folder);
  std::optional<Mount> read_only;
  if (geteuid() == 0) read_only.emplace(folder, "size=1m");
  std::string locked = folder + "/save-locked.jpg";
  std::filesystem::copy_file(PhotoFile("save-locked-source.jpg", 60, 40), locked);
  Bytes before = ReadFileBytes(locked);
  std::string reason = "Permission denied";
  if (read_only) {
    if (!read_only->MakeReadOnly()) GTEST_SKIP() << "running as root where no tmpfs can be mounted";
    reason = "Read-only file system";
  } else {
    chmod(locked.c_str(), 0444);
  }
  KeyWhenIdle('R');
  KeyWhenIdle('S', MK_CONTROL);
  viewer.true_colour_option = 1;
  Run(locked.c_str());
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text,
            "Can't save the turn to " + locked + ": " + reason + "\n");
  EXPECT_EQ(ReadFileBytes(locked), before);
}

}  // namespace
