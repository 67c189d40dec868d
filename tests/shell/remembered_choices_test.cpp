// SPDX-License-Identifier: MIT
// The remembered choices: nothing written for a user who never changes one, True colour and Fit
// to window written when ticked and read at the next start, the file's other lines kept, and a
// damaged, unreadable or unwritable file never stopping the viewer.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/window/user_input.h"
#include "shell/command_ids.h"
#include "shell/remembered_choices.h"
#include "shell/viewer_state.h"
#include "tests/shell/viewer_fixture.h"
#include "tests/support/scratch_files.h"

namespace {

namespace fs = std::filesystem;

class RememberedChoicesTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    config_ = ScratchPath(
        "config-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(config_);
    fs::create_directories(config_);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    ViewerTest::TearDown();
  }
  std::string File() const { return config_ + "/kestrix/kestrix.conf"; }
  void Write(const std::string& contents) const {
    fs::create_directories(config_ + "/kestrix");
    std::ofstream(File()) << contents;
  }
  std::string Contents() const {
    std::ifstream in(File());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Another run of the program, with the same configuration.
  void Restart() {
    ViewerTest::TearDown();
    ViewerTest::SetUp();
  }
  // As the program starts: the defaults, then the file.
  static void Start() {
    viewer = ViewerState{};
    LoadRememberedChoices();
  }

  std::string config_;
};

TEST_F(RememberedChoicesTest, AFirstStartWithoutAChangeWritesNothingAndIsThe11View) {
  std::string path = AddGreyPicture("first.jpg", 32, 16);
  Start();
  Choose(CMD_GRAY_ONLY);
  Choose(CMD_HALF_SIZE);
  Run(path.c_str());
  EXPECT_FALSE(Checked(CMD_TRUE_COLOUR));
  EXPECT_EQ(Caption(), "Kestrix 1.1 <first.jpg 32x16  Y >");
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_FALSE(fs::exists(config_ + "/kestrix"));
}

TEST_F(RememberedChoicesTest, TickingTrueColourAndFitIsRememberedForTheNextStart) {
  std::string path = AddGreyPicture("ticked.jpg", 32, 16);
  Start();
  Choose(CMD_TRUE_COLOUR);
  Choose(CMD_ZOOM_TO_WINDOW);
  Run(path.c_str());
  EXPECT_EQ(Contents(),
            "# The choices the Kestrix viewer remembers; it writes this file when one of them "
            "changes.\n[view]\ntrue-colour=yes\nfit-to-window=no\n");
  Restart();
  Start();
  EXPECT_EQ(viewer.true_colour_option, 1);
  EXPECT_EQ(viewer.zoom_to_window_option, 0);
  Run(AddGreyPicture("next.jpg", 32, 16).c_str());
  EXPECT_TRUE(Checked(CMD_TRUE_COLOUR));
  EXPECT_FALSE(Checked(CMD_ZOOM_TO_WINDOW));
  EXPECT_EQ(Caption(), "next.jpg 32x16 grey - Kestrix");
}

// The 1.1 view's offer of true colour shows the file so for this run; only the menu item is a
// choice that the next start remembers.
TEST_F(RememberedChoicesTest, TheBoxOfferOfTrueColourHoldsForThisRunOnly) {
  std::string progressive = PhotoFile("offered.jpg", 40, 30, "-progressive");
  Start();
  headless::AnswerChoiceBox(1);
  Run(progressive.c_str());
  EXPECT_TRUE(Checked(CMD_TRUE_COLOUR));
  EXPECT_NE(Caption().find("offered.jpg"), std::string::npos) << Caption();
  EXPECT_FALSE(fs::exists(File())) << Contents();
  Restart();
  Start();
  EXPECT_EQ(viewer.true_colour_option, 0);
}

// A window with no file is titled for its view, from the start and as True colour is ticked.
TEST_F(RememberedChoicesTest, AWindowWithoutAFileIsTitledForItsView) {
  Write("[view]\ntrue-colour=yes\n");
  Start();
  std::vector<std::string> titles;
  for (int step = 0; step < 3; ++step)
    headless::WhenIdle([&] {
      titles.push_back(Caption());
      UserChoseMenuItem(Window(), CMD_TRUE_COLOUR);
    });
  Run();
  EXPECT_EQ(titles, (std::vector<std::string>{"Kestrix", "Kestrix 1.1", "Kestrix"}));
}

TEST_F(RememberedChoicesTest, AChangeKeepsTheFilesOtherLines) {
  Write("# mine\n[view]\nfit-to-window = no\nlater-key=7\n\n[other]\ntrue-colour=maybe\n");
  Start();
  EXPECT_EQ(viewer.zoom_to_window_option, 0);
  Choose(CMD_TRUE_COLOUR);
  Run();
  EXPECT_EQ(Contents(),
            "# mine\n[view]\nfit-to-window = no\nlater-key=7\ntrue-colour=yes\n\n[other]\n"
            "true-colour=maybe\n");
}

struct BadFile {
  const char* name;
  const char* contents;
  const char* contents_after;  // once True colour is ticked
};

class DamagedChoicesTest : public RememberedChoicesTest,
                           public ::testing::WithParamInterface<BadFile> {};

TEST_P(DamagedChoicesTest, IsIgnoredWithOneLineAndKeptWhenAChoiceIsWritten) {
  Write(GetParam().contents);
  ::testing::internal::CaptureStderr();
  Start();
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "kestrix: " + File() + " is damaged; the choices it holds are not used\n");
  EXPECT_EQ(viewer.true_colour_option, 0);
  EXPECT_EQ(viewer.zoom_to_window_option, 1);
  std::string path = AddGreyPicture("damaged.jpg", 32, 16);
  Choose(CMD_TRUE_COLOUR);
  Run(path.c_str());
  EXPECT_EQ(Caption(), "damaged.jpg 32x16 grey - Kestrix");
  // Nothing of the user's is lost: the lines stay, and the choice takes its place.
  EXPECT_EQ(Contents(), GetParam().contents_after);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedChoicesTest,
                         ::testing::Values(BadFile{"garbage", "\x01\x02 not an ini file\n",
                                                   "\x01\x02 not an ini file\n[view]\n"
                                                   "true-colour=yes\n"},
                                           BadFile{"bad_value", "[view]\ntrue-colour=perhaps\n",
                                                   "[view]\ntrue-colour=yes\n"},
                                           BadFile{"bad_delay", "[view]\nslideshow-delay=0\n",
                                                   "[view]\nslideshow-delay=0\n"
                                                   "true-colour=yes\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RememberedChoicesTest, AnUnreadableFileIsIgnoredAndNotReplaced) {
  // A folder where the file should be: it cannot be read, nor written over.
  fs::create_directories(File());
  ::testing::internal::CaptureStderr();
  Start();
  Choose(CMD_TRUE_COLOUR);
  Run();
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(
      said.find("kestrix: " + File() + " cannot be read; the choices it holds are not used\n"),
      std::string::npos)
      << said;
  EXPECT_NE(said.find("kestrix: the choice cannot be remembered in " + File()), std::string::npos)
      << said;
  EXPECT_TRUE(fs::is_directory(File()));
  EXPECT_TRUE(Checked(CMD_TRUE_COLOUR)) << "the choice holds for this run";
}

TEST_F(RememberedChoicesTest, AFolderThatCannotBeMadeLeavesTheChoiceForThisRun) {
  // The configuration folder is a file: nothing can be made below it.
  fs::remove_all(config_);
  std::ofstream(config_) << "a file";
  ::testing::internal::CaptureStderr();
  Start();
  Choose(CMD_TRUE_COLOUR);
  Run();
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("the choice cannot be remembered"), std::string::npos) << said;
  EXPECT_TRUE(Checked(CMD_TRUE_COLOUR));
  fs::remove(config_);
}

TEST_F(RememberedChoicesTest, ALinkedFileIsWrittenThroughItsLink) {
  // Dotfile managers keep the file elsewhere and link it in.
  std::string target = config_ + "/kept.conf";
  std::ofstream(target) << "[view]\n";
  fs::create_directories(config_ + "/kestrix");
  fs::create_symlink(target, File());
  Start();
  Choose(CMD_TRUE_COLOUR);
  Run();
  EXPECT_TRUE(fs::is_symlink(File()));
  std::ifstream in(target);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[view]\ntrue-colour=yes\n");
}

// A file the user made read-only: its choices are used, and a change is not written over it.
// As a user without root (root writes whatever the permissions): in a child process as nobody.
TEST_F(RememberedChoicesTest, AReadOnlyFileIsReadAndNotReplaced) {
  char folder[] = "/tmp/kestrix-read-only-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string shared = folder;
  fs::create_directories(shared + "/kestrix");
  std::string file = shared + "/kestrix/kestrix.conf";
  std::ofstream(file) << "[view]\nfit-to-window=no\n";
  bool as_root = geteuid() == 0;
  if (as_root) {
    for (const std::string& path : {shared, shared + "/kestrix", file})
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  }
  chmod(file.c_str(), 0444);
  pid_t child = fork();
  if (child == 0) {
    if (as_root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    setenv("XDG_CONFIG_HOME", shared.c_str(), 1);
    ViewerState choices;
    viewer = choices;
    LoadRememberedChoices();
    if (viewer.zoom_to_window_option != 0) _exit(11);
    RememberChoice(TRUE_COLOUR_KEY, true);
    _exit(0);
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[view]\nfit-to-window=no\n");
  fs::remove_all(shared);
}

// The user's file as they made it, but for the line that changed: its other bytes (a NUL among
// them), its last line of a key written twice (the one read), its mode, its hard links, and a
// symbolic link that names a file not made yet.
TEST_F(RememberedChoicesTest, AWriteKeepsTheUsersFileAsTheyMadeIt) {
  struct Case {
    const char* name;
    std::string before, after;
  };
  const Case cases[] = {
      {"a NUL byte", std::string("# a\0b\n[view]\n", 14) + "slideshow-delay=4\n",
       std::string("# a\0b\n[view]\n", 14) + "slideshow-delay=4\ntrue-colour=yes\n"},
      {"a key written twice", "[view]\ntrue-colour=no\nfit-to-window=no\ntrue-colour=no\n",
       "[view]\ntrue-colour=no\nfit-to-window=no\ntrue-colour=yes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("");
    std::ofstream(File(), std::ios::binary).write(c.before.data(), c.before.size());
    chmod(File().c_str(), 0644);
    LoadRememberedChoices();
    RememberChoice(TRUE_COLOUR_KEY, true);
    EXPECT_EQ(Contents(), c.after);
    struct stat info {};
    stat(File().c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    Start();
    EXPECT_EQ(viewer.true_colour_option, 1) << "remembered";
  }

  // Another name of the file sees the change; a link to a file not made yet makes it.
  std::string other = config_ + "/other-name.conf";
  fs::create_hard_link(File(), other);
  RememberChoice(FIT_TO_WINDOW_KEY, false);
  std::ifstream in(other);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("fit-to-window=no"), std::string::npos) << text.str();
  fs::remove(File());
  fs::create_symlink(config_ + "/elsewhere/kept.conf", File());
  RememberChoice(FIT_TO_WINDOW_KEY, false);
  EXPECT_TRUE(fs::is_symlink(File()));
  EXPECT_TRUE(fs::exists(config_ + "/elsewhere/kept.conf"));
}

// A file far larger than any file of choices is neither read whole nor replaced.
TEST_F(RememberedChoicesTest, AHugeFileIsRefusedWithOneLine) {
  Write("[view]\ntrue-colour=yes\n# " + std::string(200 << 10, 'x') + "\n");
  uintmax_t size = fs::file_size(File());
  ::testing::internal::CaptureStderr();
  Start();
  RememberChoice(FIT_TO_WINDOW_KEY, false);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("kestrix: " + File() +
                      " is larger than a file of choices can be (64 KiB); the choices it holds "
                      "are not used\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(viewer.true_colour_option, 0);
  EXPECT_EQ(fs::file_size(File()), size) << "not replaced";
}

// Two viewers changing choices at once: every change of both is kept.
TEST_F(RememberedChoicesTest, TwoViewersChangingChoicesAtOnceKeepBoth) {
  Write("[view]\ntrue-colour=no\nconfirm-delete=no\n");
  auto change = [](const char* key, int rounds) {
    pid_t child = fork();
    if (child == 0) {
      LoadRememberedChoices();
      for (int i = 0; i < rounds; ++i) RememberChoice(key, i % 2 == 1);
      _exit(0);
    }
    return child;
  };
  pid_t one = change(TRUE_COLOUR_KEY, 60), two = change(CONFIRM_DELETE_KEY, 40);
  int status = 0;
  waitpid(one, &status, 0);
  waitpid(two, &status, 0);
  EXPECT_EQ(Contents(), "[view]\ntrue-colour=yes\nconfirm-delete=yes\n");
}

TEST(RememberedChoicesPath, FollowsTheXdgRule) {
  std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", "/home/someone", 1);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(RememberedChoicesPath(), "/home/someone/.config/kestrix/kestrix.conf");
  setenv("XDG_CONFIG_HOME", "/etc/xdg-someone", 1);
  EXPECT_EQ(RememberedChoicesPath(), "/etc/xdg-someone/kestrix/kestrix.conf");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // ignored, as the rule says
  EXPECT_EQ(RememberedChoicesPath(), "/home/someone/.config/kestrix/kestrix.conf");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
