// SPDX-License-Identifier: MIT
// The folder's pictures in a file manager's order, and stepping from one to the next with
// wrap-around, on scratch folders of mixed names, cases and numbers.
#include "shell/folder_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/scratch_files.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder in the test folder holding empty files (and folders, for names ending in /).
std::string MakeFolder(const std::string& name, const std::vector<std::string>& entries) {
  std::string folder = ScratchPath(name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const std::string& entry : entries) {
    if (entry.back() == '/')
      fs::create_directory(folder + "/" + entry);
    else
      std::ofstream(folder + "/" + entry) << "";
  }
  return folder;
}

struct OrderCase {
  const char* before;
  const char* after;
};

const OrderCase ORDER_CASES[] = {
    {"img2.jpg", "img10.jpg"},         // numbers by value
    {"a.jpg", "B.jpg"},                // letters without regard to case
    {"IMG_0009.JPG", "img_0010.jpg"},  // both at once
    {"img.jpg", "img1.jpg"},           // the shorter name first
    {"x1.jpg", "x01.jpg"},             // equal values: fewer leading zeros first
    {"x0.jpg", "x00.jpg"},             // zero itself has no leading zero to drop
    {"A.jpg", "a.jpg"},                // names equal but for case: byte by byte
    {"2 b.jpg", "10 a.jpg"},           // a number at the start
    {"n99999999999999999999.jpg", "n100000000000000000000.jpg"},  // longer than any integer
    {"v1.9.jpg", "v1.10.jpg"},                                    // each run of digits on its own
};

class OrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderTest, SortsAsAFileManagerDoes) {
  EXPECT_TRUE(ComesBefore(GetParam().before, GetParam().after));
  EXPECT_FALSE(ComesBefore(GetParam().after, GetParam().before));
  EXPECT_FALSE(ComesBefore(GetParam().before, GetParam().before));
}

INSTANTIATE_TEST_SUITE_P(Names, OrderTest, ::testing::ValuesIn(ORDER_CASES));

TEST(FolderPictures, TakesJpegNamesInAnyCaseAndNothingElse) {
  for (const char* name : {"a.jpg", "B.JPG", "c.Jpeg", "d.JPEG", "e f.jpg"})
    EXPECT_TRUE(IsPictureName(name)) << name;
  for (const char* name : {"a.jpe", "a.jpg.bak", "a.png", "jpg", "a_jpg"})
    EXPECT_FALSE(IsPictureName(name)) << name;
}

TEST(FolderPictures, ListsThePicturesOfAMixedFolderInOrder) {
  std::string folder =
      MakeFolder("mixed", {"img10.jpg", "img2.JPG", "Img1.jpeg", "notes.txt", "img3.jpg.bak",
                           ".hidden.jpg", "album.jpg/", "photo 3.Jpg", "zebra.jpg", "Apple.jpg"});
  fs::create_symlink(folder + "/zebra.jpg", folder + "/link.jpg");
  fs::create_symlink(folder + "/gone.jpg", folder + "/broken.jpg");
  EXPECT_EQ(FolderPictures(folder),
            (std::vector<std::string>{"Apple.jpg", "Img1.jpeg", "img2.JPG", "img10.jpg", "link.jpg",
                                      "photo 3.Jpg", "zebra.jpg"}));
}

TEST(FolderPictures, AMissingFolderHasNone) {
  EXPECT_TRUE(FolderPictures(ScratchPath("no such folder")).empty());
}

struct StepCase {
  const char* name;
  const char* from;
  int step;
  const char* to;  // "" for none
};

const StepCase STEP_CASES[] = {
    {"Next", "b2.jpg", 1, "C10.JPG"},
    {"Previous", "b2.jpg", -1, "a1.jpg"},
    {"NextOfTheLastWraps", "C10.JPG", 1, "a1.jpg"},
    {"PreviousOfTheFirstWraps", "a1.jpg", -1, "C10.JPG"},
    // A file no longer there steps from where its name would stand.
    {"NextOfAGoneFile", "b5.jpg", 1, "C10.JPG"},
    {"PreviousOfAGoneFile", "b5.jpg", -1, "b2.jpg"},
    {"NextOfAGoneFileBeyondTheEndWraps", "z.jpg", 1, "a1.jpg"},
    // A file of another name, opened from the command line, steps likewise.
    {"NextOfAnotherKindOfFile", "b3.jpe", 1, "C10.JPG"},
};

class StepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepTest, StepsThroughTheFolderWithWrapAround) {
  std::string folder = MakeFolder("step", {"a1.jpg", "b2.jpg", "C10.JPG", "readme.txt"});
  const StepCase& step = GetParam();
  std::string expected = *step.to ? folder + "/" + step.to : "";
  EXPECT_EQ(NeighbourPicture(folder + "/" + step.from, step.step), expected);
}

INSTANTIATE_TEST_SUITE_P(Steps, StepTest, ::testing::ValuesIn(STEP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FolderPictures, TheOnlyPictureHasNoNeighbour) {
  std::string folder = MakeFolder("alone", {"only.jpg", "other.txt"});
  EXPECT_EQ(NeighbourPicture(folder + "/only.jpg", 1), "");
  EXPECT_EQ(NeighbourPicture(folder + "/only.jpg", -1), "");
  EXPECT_EQ(NeighbourPicture(MakeFolder("empty", {}) + "/gone.jpg", 1), "");
}

TEST(FolderPictures, APathKeepsItsFormAndAPlainNameIsInTheCurrentFolder) {
  std::string folder = MakeFolder("relative", {"one.jpg", "two.jpg"});
  std::string saved = fs::current_path();
  fs::current_path(TestFolder());
  std::string through = NeighbourPicture("relative/../relative/one.jpg", 1);
  fs::current_path(folder);
  std::string plain = NeighbourPicture("two.jpg", 1);
  fs::current_path(saved);
  EXPECT_EQ(through, "relative/../relative/two.jpg");
  EXPECT_EQ(plain, "one.jpg");
}

}  // namespace
