// SPDX-License-Identifier: MIT
// Delete: the file to the freedesktop trash (its info file naming where it was), after a
// confirmation that can be turned off; then the folder's next picture. A file gone already, or a
// trash that cannot be reached, is told and nothing is lost; during a decode nothing happens.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/window/scroll_bar.h"
#include "platform/window/user_input.h"
#include "shell/command_ids.h"
#include "shell/display.h"
#include "shell/shell_state.h"
#include "shell/viewer_state.h"
#include "tests/shell/viewer_fixture.h"
#include "tests/support/scratch_files.h"

namespace {

namespace fs = std::filesystem;

// Plays Delete from the keyboard against real files on disk. Each test starts from a fresh folder
// of three JPEGs, queues the user's steps, and only then calls Run, which opens a picture and
// plays them. The checks after Run compare the disk, the message boxes and the viewer's state. The
// answers travel as plain ints, 0 to 2, to the scripted choice box, so their order matters.
enum Answer { MOVE, MOVE_AND_STOP_ASKING, CANCEL };

class DeleteTest : public ViewerTest {
 protected:
  // The test's own name goes into the folder's, so tests share no files. Clearing it first matters
  // for the trash too: an a.jpg left there by an earlier run would make the next one land as
  // a.2.jpg.
  void SetUp() override {
    ViewerTest::SetUp();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = ScratchPath("delete-" + name);
    fs::remove_all(folder_);
    fs::create_directories(folder_ + "/pictures");
    // Puts the trash inside the scratch folder, away from the user's own. The data folder is not
    // created here: the deletion has to make it, and one test puts a file in its place.
    setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
    for (const char* picture : {"a.jpg", "b.jpg", "c.jpg"})
      WriteScratchFile(Relative(picture), FlatPicture(32, 16, {{1, 1, 1, 0}}, 60));
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    ViewerTest::TearDown();
  }
  // The same file as Picture gives, but in the form WriteScratchFile takes, such as
  // "delete-X/pictures/a.jpg".
  std::string Relative(const std::string& name) const {
    return fs::path(folder_).filename().string() + "/pictures/" + name;
  }
  std::string Picture(const std::string& name) const { return folder_ + "/pictures/" + name; }
  std::string Trash() const { return folder_ + "/data/Trash"; }
  // The answer is set before the key is pressed, so that it is ready when the question opens. It
  // is captured by value because the step runs later, inside Run.
  static void DeleteWhenIdle(int answer) {
    headless::WhenIdle([answer] {
      headless::AnswerChoiceBox(answer);
      UserPressedKey(Window(), VK_DELETE, 0);
    });
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string folder_;
};

TEST_F(DeleteTest, MovesTheFileToTheTrashAfterAskingAndShowsTheNext) {
  DeleteWhenIdle(MOVE);
  Run(Picture("a.jpg").c_str());
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text, "Move a.jpg to the trash?");
  EXPECT_EQ(headless::MessageBoxes()[0].buttons.size(), 3u);
  EXPECT_FALSE(fs::exists(Picture("a.jpg")));
  EXPECT_TRUE(fs::exists(Trash() + "/files/a.jpg"));
  std::string info = Read(Trash() + "/info/a.jpg.trashinfo");
  // rfind from position 0 finds the text only at the very start, so this is a prefix check; the
  // date that follows differs from run to run.
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + Picture("a.jpg") + "\nDeletionDate=", 0), 0u)
      << info;
  EXPECT_EQ(shell.path, Picture("b.jpg"));
  EXPECT_NE(display.image, nullptr);
}

TEST_F(DeleteTest, CancelLeavesTheFileAndThePicture) {
  DeleteWhenIdle(CANCEL);
  Run(Picture("a.jpg").c_str());
  EXPECT_TRUE(fs::exists(Picture("a.jpg")));
  EXPECT_FALSE(fs::exists(Trash() + "/files/a.jpg"));
  EXPECT_EQ(shell.path, Picture("a.jpg"));
  EXPECT_NE(display.image, nullptr);
}

TEST_F(DeleteTest, TheAskingCanBeTurnedOffAndAFileOfTheSameNameKeepsBoth) {
  DeleteWhenIdle(MOVE_AND_STOP_ASKING);
  headless::WhenIdle([this] {
    // Another a.jpg where the first stood, deleted without a question.
    WriteScratchFile(Relative("a.jpg"), FlatPicture(8, 8, {{1, 1, 1, 0}}, 10));
    UserDroppedFiles(Window(), {Picture("a.jpg")});
  });
  // No answer is set for this second deletion: the count of one box below shows that no question
  // came.
  headless::WhenIdle([] { UserPressedKey(Window(), VK_DELETE, 0); });
  Run(Picture("a.jpg").c_str());
  EXPECT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_FALSE(viewer.confirm_delete);
  EXPECT_TRUE(fs::exists(Trash() + "/files/a.jpg"));
  EXPECT_TRUE(fs::exists(Trash() + "/files/a.2.jpg"));
  EXPECT_TRUE(fs::exists(Trash() + "/info/a.2.jpg.trashinfo"));
}

// A file in the trash without its info file (another program's leftover) is never replaced: the
// file moved in takes the next free name, and both are there.
TEST_F(DeleteTest, AFileInTheTrashWithoutItsInfoIsNeverReplaced) {
  fs::create_directories(Trash() + "/files");
  fs::create_directories(Trash() + "/info");
  std::ofstream(Trash() + "/files/a.jpg") << "someone else's";
  DeleteWhenIdle(MOVE);
  Run(Picture("a.jpg").c_str());
  EXPECT_FALSE(fs::exists(Picture("a.jpg")));
  EXPECT_EQ(Read(Trash() + "/files/a.jpg"), "someone else's");
  EXPECT_FALSE(fs::exists(Trash() + "/info/a.jpg.trashinfo")) << "its info taken back";
  EXPECT_TRUE(fs::exists(Trash() + "/files/a.2.jpg"));
  EXPECT_TRUE(fs::exists(Trash() + "/info/a.2.jpg.trashinfo"));
  EXPECT_EQ(shell.path, Picture("b.jpg"));
}

TEST_F(DeleteTest, AFileGoneAlreadyIsToldAndNothingElseChanges) {
  // Removed in an idle step, once the picture is open, so that the deletion meets the missing file
  // and not the opening.
  headless::WhenIdle([this] { fs::remove(Picture("a.jpg")); });
  DeleteWhenIdle(MOVE);
  Run(Picture("a.jpg").c_str());
  // The question is box 0 and the error box 1.
  ASSERT_EQ(headless::MessageBoxes().size(), 2u);
  EXPECT_EQ(headless::MessageBoxes()[1].text,
            "Can't move " + Picture("a.jpg") + " to the trash: No such file or directory\n");
  EXPECT_EQ(shell.path, Picture("a.jpg"));
  EXPECT_FALSE(fs::exists(Trash() + "/files/a.jpg"));
}

TEST_F(DeleteTest, ATrashThatCannotBeReachedIsToldAndTheFileStays) {
  // Where the trash would be, a file.
  std::ofstream(folder_ + "/data") << "not a folder";
  DeleteWhenIdle(MOVE);
  Run(Picture("a.jpg").c_str());
  ASSERT_EQ(headless::MessageBoxes().size(), 2u);
  EXPECT_EQ(headless::MessageBoxes()[1].text.rfind(
                "Can't move " + Picture("a.jpg") + " to the trash: the trash cannot be reached", 0),
            0u)
      << headless::MessageBoxes()[1].text;
  EXPECT_TRUE(fs::exists(Picture("a.jpg")));
  EXPECT_NE(display.image, nullptr);
}

TEST_F(DeleteTest, TheLastPictureOfTheFolderLeavesTheWindowEmpty) {
  // Removed before Run, so a.jpg has no neighbour to step to.
  fs::remove(Picture("b.jpg"));
  fs::remove(Picture("c.jpg"));
  DeleteWhenIdle(MOVE);
  Run(Picture("a.jpg").c_str());
  EXPECT_TRUE(fs::exists(Trash() + "/files/a.jpg"));
  EXPECT_EQ(display.image, nullptr);
  EXPECT_EQ(Caption(), "Kestrix 1.1");
  EXPECT_EQ(ScrollBar(SB_HORZ).max, 0);
}

TEST_F(DeleteTest, DuringADecodeNothingIsDeleted) {
  std::string slow = Picture("slow.jpg");
  WriteScratchFile(Relative("slow.jpg"), FlatPicture(64, 480, {{1, 1, 1, 0}}, 60));
  // Runs in the progress pump, while the 480 rows are being decoded; an idle step would come only
  // after the decode.
  headless::WhenPeeking([] { UserPressedKey(Window(), VK_DELETE, 0); });
  Run(slow.c_str());
  EXPECT_TRUE(headless::MessageBoxes().empty());
  EXPECT_TRUE(fs::exists(slow));
}

}  // namespace
