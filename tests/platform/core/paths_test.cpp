// SPDX-License-Identifier: MIT
// A path made absolute for others (the clipboard, the information panel): joined to the
// current folder and its "." and ".." taken out by name, never by following links.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/paths.h"

namespace {

struct AbsoluteCase {
  const char* path;
  const char* absolute;  // "@" for the test's folder, whose subfolder "here" is the current one
};

const AbsoluteCase ABSOLUTE_CASES[] = {
    {"Dune.jpg", "@/here/Dune.jpg"},
    {"./Dune.jpg", "@/here/Dune.jpg"},
    {"../there/./Dune.jpg", "@/there/Dune.jpg"},
    {"/pictures/a/../b/./c.jpg", "/pictures/b/c.jpg"},
    {"12:30 back\\slash.jpg", "@/here/12:30 back\\slash.jpg"},
    {"", ""},
};

TEST(AbsolutePath, JoinsTheCurrentFolderAndTakesOutDotsByName) {
  const std::string folder = std::filesystem::temp_directory_path().string() + "/kestrix-paths-" +
                             std::to_string(getpid());
  std::filesystem::create_directories(folder + "/here");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder + "/here");
  for (const AbsoluteCase& c : ABSOLUTE_CASES) {
    std::string expected = c.absolute;
    if (!expected.empty() && expected[0] == '@') expected = folder + expected.substr(1);
    EXPECT_EQ(AbsolutePath(c.path), expected) << c.path;
  }
  std::filesystem::current_path(before);
  std::filesystem::remove_all(folder);
}

}  // namespace
