// SPDX-License-Identifier: MIT
// kestrix-decode in bad surroundings: inputs that cannot be read, output folders that are missing,
// read-only or full. Each gives a clear message and exit status 1, and leaves no partial output
// file and nothing else changed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "tests/robustness/robustness_support.h"
#include "tests/support/pictures.h"
#include "tests/support/test_data.h"
#include "tests/support/tmpfs_mount.h"

namespace {

namespace fs = std::filesystem;

// Starts the decoder program as a separate process and judges it from outside: exit status, error
// text, and what the folders hold afterwards. A case prepares a folder, often takes a snapshot of
// it with Contents, runs the program through a shell with its streams sent to files, and compares
// the snapshot with a second one. The first group of cases wants refusals. The second wants an
// existing output file to keep its mode, owner, links or contents. Files and permissions have to
// be set up before the run, and the helpers read their capture files back before a later run
// overwrites them.
struct CommandResult {
  int status;
  std::string out, err;
};

// Goes byte for byte, so zero bytes in a BMP survive and two pictures can be compared as strings.
std::string ReadText(const std::string& path) {
  Bytes bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Runs kestrix-decode with these arguments; standard output goes to `stdout_path` when given.
CommandResult RunDecoderWith(const std::string& arguments, const std::string& stdout_path = "") {
  // Both names are the same for each run in a test, so a run overwrites what the last one left;
  // the texts are read into the result before returning.
  std::string out = TestFolder() + "/command.out", err = TestFolder() + "/command.err";
  // The command goes through a shell, hence the single quotes around each path; a path that itself
  // holds a single quote would break the command.
  int status = RunCommand(std::string("'") + KESTRIX_DECODE_PATH + "' " + arguments + " > '" +
                          (stdout_path.empty() ? out : stdout_path) + "' 2> '" + err + "'");
  // With a `stdout_path` the output is not read back and `out` is empty, so a check that nothing
  // was printed then says nothing about that file.
  return {status, stdout_path.empty() ? ReadText(out) : "", ReadText(err)};
}

CommandResult RunDecoder(const std::string& input, const std::string& output) {
  return RunDecoderWith("'" + input + "' '" + output + "'");
}

// An empty folder of its own for each test.
std::string Scratch(const std::string& name) {
  std::string folder = TestFolder() + "/" + name;
  // Removing first clears what an earlier run left. A second call with the same name therefore
  // wipes the folder the first call gave out.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Every name in the folder, hidden ones too, with the contents of the files.
std::map<std::string, std::string> Contents(const std::string& folder) {
  // The map is sorted by name, so two snapshots compare equal whatever order the directory is
  // listed in.
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Anything that is not a regular file, a socket included, is recorded as "(folder)". The
    // listing goes one level deep, so a change inside a subfolder does not show.
    contents[entry.path().filename()] =
        entry.is_regular_file() ? ReadText(entry.path()) : std::string("(folder)");
  }
  return contents;
}

// The sizes matter to the full-disk case: 35 KB is more than its whole 16 KB file system, while
// 1.4 KB fits beside the old file.
const std::string PICTURE = TestdataPath("ljt-testorig.jpg");             // a 35 KB BMP
const std::string SMALL_PICTURE = TestdataPath("jd-moz-size-17x17.jpg");  // a 1.4 KB BMP

// Compares the whole error text, so an extra line of output fails too. The checks are EXPECT and
// not ASSERT, so the caller still goes on to its own clean-up after a mismatch.
void ExpectRefused(const CommandResult& result, const std::string& message) {
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, message);
  EXPECT_EQ(result.out, "");
}

TEST(CommandLineSurroundings, AnInputThatIsAFolderCannotBeOpened) {
  std::string folder = Scratch("input-folder");
  fs::create_directory(folder + "/pictures.jpg");
  // The snapshot holds one entry, "pictures.jpg" as "(folder)"; an out.bmp left behind would add a
  // second.
  auto before = Contents(folder);
  ExpectRefused(RunDecoder(folder + "/pictures.jpg", folder + "/out.bmp"),
                "Can't open " + folder + "/pictures.jpg...\n");
  EXPECT_EQ(Contents(folder), before);
}

TEST(CommandLineSurroundings, AMissingInputCannotBeOpened) {
  std::string folder = Scratch("missing-input");
  ExpectRefused(RunDecoder(folder + "/missing.jpg", folder + "/out.bmp"),
                "Can't open " + folder + "/missing.jpg...\n");
  EXPECT_TRUE(Contents(folder).empty());
}

TEST(CommandLineSurroundings, AnInputWithoutReadPermissionCannotBeOpened) {
  SKIP_WITHOUT_TEST_DATA();
  if (geteuid() == 0) {
    GTEST_SKIP() << "running as root, which reads a file whatever its permissions";
  }
  std::string folder = Scratch("unreadable-input");
  std::string input = folder + "/secret.jpg";
  fs::copy_file(PICTURE, input);
  chmod(input.c_str(), 0);
  auto before = Contents(folder);
  ExpectRefused(RunDecoder(input, folder + "/out.bmp"), "Can't open " + input + "...\n");
  chmod(input.c_str(), 0644);
  EXPECT_EQ(Contents(folder), before);
}

TEST(CommandLineSurroundings, AnInputThatIsASocketCannotBeOpened) {
  // A socket cannot be opened as a file by anyone, root included.
  std::string folder = Scratch("socket-input");
  std::string input = folder + "/socket.jpg";
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  // Zeroed because string::copy adds no terminator; the zero after the path comes from here.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, so that at least one zero byte remains behind the path.
  ASSERT_LT(input.size(), sizeof address.sun_path);
  input.copy(address.sun_path, input.size());
  // Binding is what creates the socket's entry in the folder; without it the input would simply be
  // missing.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ExpectRefused(RunDecoder(input, folder + "/out.bmp"), "Can't open " + input + "...\n");
  close(fd);
  // The entry outlives close(), so one name is the socket itself and a second would be output left
  // behind.
  EXPECT_EQ(Contents(folder).size(), 1u);
}

TEST(CommandLineSurroundings, AnEmptyInputIsNoJpeg) {
  std::string folder = Scratch("empty-input");
  std::string input = folder + "/empty.jpg";
  // The file opens and yields no bytes, so the message is about its format and not about opening
  // it.
  WriteBytes(input, {});
  auto before = Contents(folder);
  ExpectRefused(RunDecoder(input, folder + "/out.bmp"), input + " doesn't look like a JPEG...\n");
  EXPECT_EQ(Contents(folder), before);
}

TEST(CommandLineSurroundings, AMissingOutputFolderIsNotMade) {
  SKIP_WITHOUT_TEST_DATA();
  std::string folder = Scratch("missing-output-folder");
  std::string output = folder + "/missing/out.bmp";
  ExpectRefused(RunDecoder(PICTURE, output),
                "Can't write " + output + ": No such file or directory\n");
  EXPECT_TRUE(Contents(folder).empty());
}

TEST(CommandLineSurroundings, AnOutputThatIsAFolderIsLeftAlone) {
  SKIP_WITHOUT_TEST_DATA();
  std::string folder = Scratch("output-folder");
  fs::create_directory(folder + "/out.bmp");
  WriteBytes(folder + "/out.bmp/inside", {1, 2, 3});
  auto before = Contents(folder);
  ExpectRefused(RunDecoder(PICTURE, folder + "/out.bmp"),
                "Can't write " + folder + "/out.bmp: Is a directory\n");
  EXPECT_EQ(Contents(folder), before);
  EXPECT_EQ(Contents(folder + "/out.bmp"),
            (std::map<std::string, std::string>{{"inside", "\1\2\3"}}));
}

TEST(CommandLineSurroundings, AnOutputFolderThatCannotBeWrittenGetsNothing) {
  SKIP_WITHOUT_TEST_DATA();
  std::string folder = Scratch("read-only-output");
  std::string expected_error;
  Mount read_only(folder, "ro,size=64k");
  if (geteuid() != 0) {
    chmod(folder.c_str(), 0555);
    expected_error = "Permission denied";
  } else if (read_only.mounted()) {
    expected_error = "Read-only file system";
  } else {
    GTEST_SKIP() << "running as root, which writes whatever the permissions, and may not mount a "
                    "read-only file system";
  }
  ExpectRefused(RunDecoder(PICTURE, folder + "/out.bmp"),
                "Can't write " + folder + "/out.bmp: " + expected_error + "\n");
  EXPECT_TRUE(Contents(folder).empty());
  chmod(folder.c_str(), 0755);
}

TEST(CommandLineSurroundings, AFullDiskKeepsTheOldFileAndLeavesNoPartOfTheNewOne) {
  SKIP_WITHOUT_TEST_DATA();
  std::string folder = Scratch("full-disk");
  Mount small(folder, "size=16k");
  if (!small.mounted()) GTEST_SKIP() << "this process may not mount a small file system";
  WriteBytes(folder + "/old.bmp", {'o', 'l', 'd'});
  // A small picture fits.
  ASSERT_EQ(RunDecoder(SMALL_PICTURE, folder + "/small.bmp").status, 0);
  auto before = Contents(folder);
  ASSERT_EQ(before.size(), 2u);

  ExpectRefused(RunDecoder(PICTURE, folder + "/new.bmp"),
                "Can't write " + folder + "/new.bmp: No space left on device\n");
  EXPECT_EQ(Contents(folder), before);
  ExpectRefused(RunDecoder(PICTURE, folder + "/old.bmp"),
                "Can't write " + folder + "/old.bmp: No space left on device\n");
  EXPECT_EQ(Contents(folder), before);
}

TEST(CommandLineSurroundings, AFullDeviceIsAFailure) {
  SKIP_WITHOUT_TEST_DATA();
  // /dev/full refuses every write with "No space left on device", whoever writes.
  ExpectRefused(RunDecoder(PICTURE, "/dev/full"),
                "Can't write /dev/full: No space left on device\n");
  ExpectRefused(RunDecoderWith("'" + PICTURE + "' -", "/dev/full"),
                "Can't write standard output: No space left on device\n");
  // Without OUTPUT the summary line goes to standard output.
  ExpectRefused(RunDecoderWith("'" + PICTURE + "'", "/dev/full"),
                "Can't write standard output: No space left on device\n");
}

// ---- An OUTPUT that is already there -------------------------------------------------------
// What a user expects of a program that writes a named file. The cases that hang on the user's
// rights run as a user without root: as `nobody` (through setpriv) when the tests run as root.

// A folder that the user the cases run as may write, outside the test folder (which is private).
class UserFolder {
 public:
  explicit UserFolder(const std::string& name) {
    char folder[] = "/tmp/kestrix-user-XXXXXX";
    // mkdtemp writes the final name into `folder`, and the folder the cases use is a child of it.
    path_ = mkdtemp(folder) ? std::string(folder) + "/" + name : "";
    // mkdtemp makes a folder that its owner alone can enter. Mode 0755 lets the other user pass
    // through to the child, the one place given to that user.
    chmod(folder, 0755);
    fs::create_directories(path_);
    if (geteuid() == 0) Own(path_);
  }
  ~UserFolder() {
    std::error_code ignored;
    // A case may have left the folder at 0555, in which an ordinary user cannot delete files.
    chmod(path_.c_str(), 0755);
    // Removes the parent that mkdtemp made, and the child with it. The error code keeps a failure
    // from throwing out of a destructor.
    fs::remove_all(fs::path(path_).parent_path(), ignored);
  }
  const std::string& path() const { return path_; }
  // Gives the file to the user the cases run as.
  static void Own(const std::string& file) {
    // Without root the file already belongs to the user the cases run as, so there is nothing to
    // give. lchown would change a symbolic link itself and not its target.
    if (geteuid() == 0) {
      EXPECT_EQ(lchown(file.c_str(), 65534, 65534), 0) << file;
    }
  }

 private:
  std::string path_;
};

// Runs kestrix-decode as the user without root.
CommandResult RunDecoderAsUser(const std::string& input, const std::string& output) {
  // Clearing the groups matters as well: supplementary groups kept from root could still grant
  // access that the case expects to be denied.
  std::string prefix = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // Files of this process's own: ctest runs the cases side by side, each in a process.
  std::string stem = "/tmp/kestrix-user-command-" + std::to_string(getpid());
  std::string out = stem + ".out", err = stem + ".err";
  // The shell opens the redirections before setpriv changes the user, so the capture files belong
  // to this process and the decoder needs no right to create them.
  int status = RunCommand(prefix + "'" + KESTRIX_DECODE_PATH + "' '" + input + "' '" + output +
                          "' > " + out + " 2> " + err);
  CommandResult result{status, ReadText(out), ReadText(err)};
  std::remove(out.c_str());
  std::remove(err.c_str());
  return result;
}

// The BMP that kestrix-decode writes for the picture.
std::string ExpectedBmp(const std::string& jpeg) {
  // Clears and refills one fixed folder, so callers keep the returned string and not a path.
  std::string folder = Scratch("expected-bmp");
  EXPECT_EQ(RunDecoder(jpeg, folder + "/expected.bmp").status, 0);
  return ReadText(folder + "/expected.bmp");
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  // The mask drops the file type: a regular file's 0100444 becomes 0444.
  return info.st_mode & 07777;
}

TEST(CommandLineOutput, AFileTheUserMayNotWriteIsRefusedAndLeftAsItWas) {
  SKIP_WITHOUT_TEST_DATA();
  UserFolder folder("protected");
  std::string output = folder.path() + "/out.bmp";
  WriteBytes(output, {'o', 'l', 'd'});
  UserFolder::Own(output);
  chmod(output.c_str(), 0444);
  ExpectRefused(RunDecoderAsUser(SMALL_PICTURE, output),
                "Can't write " + output + ": Permission denied\n");
  EXPECT_EQ(ReadText(output), "old");
  EXPECT_EQ(ModeOf(output), 0444u);
  EXPECT_EQ(Contents(folder.path()).size(), 1u) << "no temporary file left";
}

TEST(CommandLineOutput, AReplacedFileKeepsItsPermissions) {
  SKIP_WITHOUT_TEST_DATA();
  std::string expected = ExpectedBmp(SMALL_PICTURE);
  UserFolder folder("modes");
  for (mode_t mode : {0600, 0640, 0664}) {
    std::string output = folder.path() + "/out-" + std::to_string(mode) + ".bmp";
    WriteBytes(output, {'o', 'l', 'd'});
    UserFolder::Own(output);
    chmod(output.c_str(), mode);
    CommandResult result = RunDecoderAsUser(SMALL_PICTURE, output);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadText(output), expected);
    EXPECT_EQ(ModeOf(output), mode) << std::oct << mode;
  }
}

TEST(CommandLineOutput, AnotherUsersFileKeepsItsOwnerWhereThisProcessMayGiveIt) {
  SKIP_WITHOUT_TEST_DATA();
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root may give a file to another user";
  }
  std::string folder = Scratch("owner");
  std::string output = folder + "/theirs.bmp";
  WriteBytes(output, {'o', 'l', 'd'});
  ASSERT_EQ(chown(output.c_str(), 65534, 65534), 0);
  ASSERT_EQ(RunDecoder(SMALL_PICTURE, output).status, 0);
  struct stat info {};
  stat(output.c_str(), &info);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
}

TEST(CommandLineOutput, ASymbolicLinkIsWrittenThroughToItsTarget) {
  SKIP_WITHOUT_TEST_DATA();
  std::string expected = ExpectedBmp(SMALL_PICTURE);
  std::string folder = Scratch("symlink");
  fs::create_directory(folder + "/real");
  WriteBytes(folder + "/real/target.bmp", {'o', 'l', 'd'});
  fs::create_symlink("real/target.bmp", folder + "/link.bmp");
  // A link to a file not there yet makes it.
  fs::create_symlink("real/new.bmp", folder + "/dangling.bmp");
  ASSERT_EQ(RunDecoder(SMALL_PICTURE, folder + "/link.bmp").status, 0);
  ASSERT_EQ(RunDecoder(SMALL_PICTURE, folder + "/dangling.bmp").status, 0);
  EXPECT_TRUE(fs::is_symlink(folder + "/link.bmp"));
  EXPECT_TRUE(fs::is_symlink(folder + "/dangling.bmp"));
  EXPECT_EQ(ReadText(folder + "/real/target.bmp"), expected);
  EXPECT_EQ(ReadText(folder + "/real/new.bmp"), expected);
  EXPECT_EQ(Contents(folder + "/real").size(), 2u) << "no temporary file left";
}

// A file that cannot be replaced whole is kept as it is, and the decode fails saying why, unless
// --in-place asks for it to be written into: one with other hard links (a new file would leave
// them with the old picture), one in a folder that takes no new file.
TEST(CommandLineOutput, AFileThatCannotBeReplacedWholeIsKeptUnlessInPlaceIsAsked) {
  SKIP_WITHOUT_TEST_DATA();
  std::string expected = ExpectedBmp(SMALL_PICTURE);
  std::string folder = Scratch("hardlink");
  std::string one = folder + "/one.bmp", two = folder + "/two.bmp";
  WriteBytes(one, {'o', 'l', 'd'});
  fs::create_hard_link(one, two);
  ExpectRefused(RunDecoder(SMALL_PICTURE, one),
                "Can't write " + one +
                    ": it has other names (hard links), and the old file is kept (--in-place "
                    "writes into it)\n");
  EXPECT_EQ(ReadText(one), "old");
  EXPECT_EQ(ReadText(two), "old");
  CommandResult in_place = RunDecoderWith("--in-place '" + SMALL_PICTURE + "' '" + one + "'");
  ASSERT_EQ(in_place.status, 0) << in_place.err;
  EXPECT_EQ(ReadText(two), expected) << "every name sees the new picture";
  EXPECT_EQ(fs::hard_link_count(one), 2u);
  EXPECT_EQ(Contents(folder).size(), 2u) << "no temporary file left";
}

TEST(CommandLineOutput, AWritableFileInAFolderThatIsNotIsKeptUnlessInPlaceIsAsked) {
  SKIP_WITHOUT_TEST_DATA();
  std::string expected = ExpectedBmp(SMALL_PICTURE);
  UserFolder folder("closed-folder");
  std::string output = folder.path() + "/out.bmp";
  WriteBytes(output, {'o', 'l', 'd'});
  UserFolder::Own(output);
  chmod(output.c_str(), 0644);
  chmod(folder.path().c_str(), 0555);
  ExpectRefused(RunDecoderAsUser(SMALL_PICTURE, output),
                "Can't write " + output +
                    ": its folder takes no new file, and the old file is kept (--in-place "
                    "writes into it)\n");
  EXPECT_EQ(ReadText(output), "old");
  CommandResult result = RunDecoderAsUser("--in-place' '" + SMALL_PICTURE, output);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadText(output), expected);
  // A new file there cannot be made.
  ExpectRefused(RunDecoderAsUser(SMALL_PICTURE, folder.path() + "/new.bmp"),
                "Can't write " + folder.path() + "/new.bmp: Permission denied\n");
  EXPECT_EQ(Contents(folder.path()).size(), 1u);
}

// Whenever the program is ended while it writes (by SIGKILL, which no handler sees, too), the old
// file is whole and nothing else is left in the folder: the new picture has no name until it is
// complete.
TEST(CommandLineOutput, AnEndWhileTheFileIsWrittenLeavesTheOldFileAndNothingElse) {
  std::string folder = Scratch("killed");
  std::string output = folder + "/out.bmp";
  std::string jpeg =
      EncodeWithCjpeg(GeneratePicture(4000, 3000, 1), "-grayscale -quality 50", "kill-large.jpg");
  int caught = 0;
  for (int attempt = 0; attempt < 6; ++attempt) {
    const int ending = attempt % 3 == 0 ? SIGKILL : attempt % 3 == 1 ? SIGTERM : SIGINT;
    SCOPED_TRACE(strsignal(ending));
    WriteBytes(output, {'o', 'l', 'd'});
    pid_t pid = fork();
    if (pid == 0) {
      execl(KESTRIX_DECODE_PATH, KESTRIX_DECODE_PATH, "--size", "full", jpeg.c_str(),
            output.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // As soon as it holds a file open in the folder: SIGKILL.
    int status = 0;
    std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
    while (waitpid(pid, &status, WNOHANG) == 0) {
      std::error_code error;
      bool writing = false;
      for (const auto& entry : fs::directory_iterator(descriptors, error)) {
        std::string target = fs::read_symlink(entry.path(), error).string();
        writing = writing || target.rfind(folder + "/", 0) == 0;
      }
      if (writing) {
        kill(pid, ending);
        waitpid(pid, &status, 0);
        caught += WIFSIGNALED(status) ? 1 : 0;
        break;
      }
    }
    auto left = Contents(folder);
    EXPECT_EQ(left.size(), 1u) << "a file left beside the output";
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(left[output.substr(folder.size() + 1)], "old");
    }
  }
  if (caught == 0) GTEST_SKIP() << "the file was always written before the kill could be sent";
}

// A signal that the program was started with ignored (nohup's SIGHUP) stays ignored: the picture
// is written whole however many come.
TEST(CommandLineOutput, AnIgnoredSignalStaysIgnored) {
  SKIP_WITHOUT_TEST_DATA();
  std::string folder = Scratch("ignored");
  std::string expected = ExpectedBmp(PICTURE);
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Ignored from before the fork, so that the child has it ignored from its first moment.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, &old);
    pid_t pid = fork();
    if (pid == 0) {
      execl(KESTRIX_DECODE_PATH, KESTRIX_DECODE_PATH, PICTURE.c_str(),
            (folder + "/out.bmp").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    sigaction(SIGHUP, &old, nullptr);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) kill(pid, SIGHUP);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the ignored signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadText(folder + "/out.bmp"), expected);
    EXPECT_EQ(Contents(folder).size(), 1u);
  }
}

}  // namespace
