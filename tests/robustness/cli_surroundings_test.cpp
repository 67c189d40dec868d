// kestrix-decode in bad surroundings: inputs that cannot be read, output folders that are missing,
// read-only or full. Each gives a clear message and exit status 1, and leaves no partial output
// file and nothing else changed.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/robustness/robustness_support.h"
#include "tests/support/pictures.h"

namespace {

namespace fs = std::filesystem;

struct CommandResult {
  int status;
  std::string out, err;
};

std::string ReadText(const std::string& path) {
  Bytes bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Runs kestrix-decode with these arguments; standard output goes to `stdout_path` when given.
CommandResult RunDecoderWith(const std::string& arguments, const std::string& stdout_path = "") {
  std::string out = TestFolder() + "/command.out", err = TestFolder() + "/command.err";
  int status = RunCommand(std::string("'") + KESTRIX_DECODE_PATH + "' " + arguments + " > '" +
                          (stdout_path.empty() ? out : stdout_path) + "' 2> '" + err + "'");
  return {status, stdout_path.empty() ? ReadText(out) : "", ReadText(err)};
}

CommandResult RunDecoder(const std::string& input, const std::string& output) {
  return RunDecoderWith("'" + input + "' '" + output + "'");
}

// An empty folder of its own for each test.
std::string Scratch(const std::string& name) {
  std::string folder = TestFolder() + "/" + name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Every name in the folder, hidden ones too, with the contents of the files.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    contents[entry.path().filename()] =
        entry.is_regular_file() ? ReadText(entry.path()) : std::string("(folder)");
  }
  return contents;
}

// A tmpfs mounted for one test, when this process may mount one.
class Mount {
 public:
  Mount(const std::string& folder, const char* options) : folder_(folder) {
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
  }
  ~Mount() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_;
};

const std::string PICTURE = TestdataPath("ljt-testorig.jpg");             // a 35 KB BMP
const std::string SMALL_PICTURE = TestdataPath("jd-moz-size-17x17.jpg");  // a 1.4 KB BMP

void ExpectRefused(const CommandResult& result, const std::string& message) {
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, message);
  EXPECT_EQ(result.out, "");
}

TEST(CommandLineSurroundings, AnInputThatIsAFolderCannotBeOpened) {
  std::string folder = Scratch("input-folder");
  fs::create_directory(folder + "/pictures.jpg");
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
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(input.size(), sizeof address.sun_path);
  input.copy(address.sun_path, input.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ExpectRefused(RunDecoder(input, folder + "/out.bmp"), "Can't open " + input + "...\n");
  close(fd);
  EXPECT_EQ(Contents(folder).size(), 1u);
}

TEST(CommandLineSurroundings, AnEmptyInputIsNoJpeg) {
  std::string folder = Scratch("empty-input");
  std::string input = folder + "/empty.jpg";
  WriteBytes(input, {});
  auto before = Contents(folder);
  ExpectRefused(RunDecoder(input, folder + "/out.bmp"), input + " doesn't look like a JPEG...\n");
  EXPECT_EQ(Contents(folder), before);
}

TEST(CommandLineSurroundings, AMissingOutputFolderIsNotMade) {
  std::string folder = Scratch("missing-output-folder");
  std::string output = folder + "/missing/out.bmp";
  ExpectRefused(RunDecoder(PICTURE, output),
                "Can't write " + output + ": No such file or directory\n");
  EXPECT_TRUE(Contents(folder).empty());
}

TEST(CommandLineSurroundings, AnOutputThatIsAFolderIsLeftAlone) {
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
  // /dev/full refuses every write with "No space left on device", whoever writes.
  ExpectRefused(RunDecoder(PICTURE, "/dev/full"),
                "Can't write /dev/full: No space left on device\n");
  ExpectRefused(RunDecoderWith("'" + PICTURE + "' -", "/dev/full"),
                "Can't write standard output: No space left on device\n");
  // Without OUTPUT the summary line goes to standard output.
  ExpectRefused(RunDecoderWith("'" + PICTURE + "'", "/dev/full"),
                "Can't write standard output: No space left on device\n");
}

}  // namespace
