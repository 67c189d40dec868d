// SPDX-License-Identifier: MIT
// The information panel (I): the file's facts and the camera's details over the picture, in both
// views; damaged EXIF data gives only what is sound; the panel follows the picture and goes with I.
#include <filesystem>

#include "platform/window/paint.h"
#include "platform/window/user_input.h"
#include "shell/display.h"
#include "shell/information.h"
#include "shell/shell_state.h"
#include "shell/viewer_state.h"
#include "tests/shell/viewer_fixture.h"
#include "tests/support/bmp_image.h"
#include "tests/support/exif_builder.h"
#include "tests/support/pictures.h"
#include "tests/support/scratch_files.h"
#include "tests/support/true_colour_pictures.h"

namespace {

using enum ExifDirectory;

using InformationTest = ViewerTest;

// Encodes the same 120 x 80 photo on each call and writes a copy carrying the given EXIF segment,
// so tests differ only in their camera details. A name with a folder in it, such as
// info-browse/a.jpg, is used only once that folder has been created.
std::string PhotoWithExif(const std::string& name, const ExifBuilder& exif) {
  Bytes jpeg = ReadFileBytes(ViewerTest::PhotoFile("plain-photo.jpg", 120, 80));
  return WriteScratchFile(name, WithApp1(jpeg, exif.Segment()));
}

// The tests look for these values as the panel words them: {1, 250} becomes "1/250 s", {8, 1}
// becomes "f/8.0". A change here must be matched in the expected lines below.
ExifBuilder Camera() {
  ExifBuilder exif;
  exif.Text(FIRST, 0x010F, "NIKON CORPORATION")
      .Text(FIRST, 0x0110, "NIKON D750")
      .Rationals(EXIF, 0x829A, {{1, 250}})
      .Rationals(EXIF, 0x829D, {{8, 1}})
      .Short(EXIF, 0x8827, 200);
  return exif;
}

TEST_F(InformationTest, ShowsTheFileAndTheCamerasDetailsInEitherView) {
  for (bool true_colour : {false, true}) {
    SCOPED_TRACE(true_colour ? "true colour" : "1.1 view");
    // GoogleTest has already called SetUp before the body and calls TearDown after it, so the
    // fixture must bear both being run again for each view. The view option is set after this
    // call, so that SetUp cannot undo it.
    SetUp();
    std::string path = PhotoWithExif("info.jpg", Camera());
    headless::WhenIdle([] {
      // Forgotten before the key, so the drawn text checked after Run can only come from the
      // panel's opening or later.
      headless::ForgetTexts();
      UserPressedKey(Window(), 'I', 0);
    });
    viewer.true_colour_option = true_colour;
    Run(path.c_str());
    // The added newline lets the last line be matched whole like the others: "ISO: 200\n" would
    // not be found in "ISO: 2000\n".
    std::string panel = InformationText() + std::string("\n");
    const std::string lines[] = {"Name: info.jpg",
                                 "Folder: " + TestFolder(),
                                 "Picture: 120 x 80",
                                 std::string("Kind: ") + (true_colour ? "4:2:0" : "411"),
                                 "Camera: NIKON CORPORATION NIKON D750",
                                 "Exposure: 1/250 s",
                                 "Aperture: f/8.0",
                                 "ISO: 200"};
    for (const std::string& line : lines)
      EXPECT_NE(panel.find(line + "\n"), std::string::npos) << line << " in\n" << panel;
    EXPECT_NE(panel.find("Bytes: "), std::string::npos);
    EXPECT_NE(panel.find("Date: "), std::string::npos);
    EXPECT_TRUE(headless::DrewText(Window(), "Camera: NIKON CORPORATION NIKON D750"));
    TearDown();
  }
}

// A file named from the current folder: the panel names the folder from the root.
TEST_F(InformationTest, NamesTheWholeFolderOfAFileNamedFromTheCurrentFolder) {
  std::string path = PhotoWithExif("here.jpg", Camera());
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(TestFolder());
  headless::WhenIdle([] { UserPressedKey(Window(), 'I', 0); });
  Run("here.jpg");
  // The current folder belongs to the whole process, so it is put back as soon as Run returns, for
  // the tests that follow.
  std::filesystem::current_path(before);
  std::string panel = InformationText() + std::string("\n");
  EXPECT_NE(panel.find("Name: here.jpg\nFolder: " + TestFolder() + "\n"), std::string::npos)
      << panel;
}

// Each bad entry replaces the good one of the same tag. The rational's last four bytes are zero, a
// denominator of 0 in either byte order; the ISO's text reads "200", yet its line must be missing
// all the same.
TEST_F(InformationTest, DamagedExifShowsWhatIsSoundAndNothingElse) {
  // The exposure a rational with no denominator, the ISO a text.
  ExifBuilder exif = Camera()
                         .Without(EXIF, 0x829A)
                         .Entry(EXIF, 0x829A, 5, 1, {1, 0, 0, 0, 0, 0, 0, 0})
                         .Without(EXIF, 0x8827)
                         .Text(EXIF, 0x8827, "200");
  std::string path = PhotoWithExif("damaged-info.jpg", exif);
  headless::WhenIdle([] { UserPressedKey(Window(), 'I', 0); });
  Run(path.c_str());
  std::string panel = InformationText();
  EXPECT_NE(panel.find("Camera: NIKON CORPORATION NIKON D750"), std::string::npos) << panel;
  EXPECT_NE(panel.find("Aperture: f/8.0"), std::string::npos) << panel;
  // Searching for the bare label proves the whole line is gone, not just its value.
  EXPECT_EQ(panel.find("Exposure"), std::string::npos) << panel;
  EXPECT_EQ(panel.find("ISO"), std::string::npos) << panel;
}

TEST_F(InformationTest, FollowsThePictureStaysWhileItScrollsAndGoesWithI) {
  std::string folder = TestFolder() + "/info-browse";
  std::filesystem::create_directories(folder);
  std::string first = PhotoWithExif("info-browse/a.jpg", Camera());
  // At full size 2000 pixels are wider than the window can show, which gives the right arrow key a
  // range to scroll. This picture also has no camera details, unlike a.jpg.
  WriteScratchFile("info-browse/b.jpg", FlatPicture(2000, 40, {{1, 1, 1, 0}}, 70));
  Choose(CMD_FULL_SIZE);
  headless::WhenIdle([] {
    // Both keys go in one step: the panel opens on a.jpg and must still be open, with new facts,
    // once Space has moved on to b.jpg.
    UserPressedKey(Window(), 'I', 0);
    UserPressedKey(Window(), VK_SPACE, 0);
  });
  headless::WhenIdle([] {
    std::string panel = InformationText();
    EXPECT_NE(panel.find("Name: b.jpg"), std::string::npos) << panel;
    EXPECT_EQ(panel.find("Camera"), std::string::npos) << panel;
    // The picture scrolls under the panel, which is painted anew where it stands.
    headless::ForgetTexts();
    UserPressedKey(Window(), VK_RIGHT, 0);
  });
  headless::WhenIdle([] {
    EXPECT_GT(display.hscroll_pos, 0);
    EXPECT_TRUE(headless::DrewText(Window(), "Name: b.jpg"));
    UserPressedKey(Window(), 'I', 0);
  });
  headless::WhenIdle([] {
    headless::ForgetTexts();
    InvalidateRect(Window(), nullptr, TRUE);
    // Paints at once, so the empty list below means a repaint without the panel, not that no
    // painting has happened yet.
    UpdateWindow(Window());
    EXPECT_TRUE(headless::TextsDrawn().empty());
    EXPECT_STREQ(InformationText(), "");
  });
  Run(first.c_str());
  // The expectations inside the steps count only if the steps ran; one left in the queue would
  // otherwise pass unnoticed.
  EXPECT_EQ(headless::IdleStepsLeft(), 0u);
}

// Beside a picture smaller than the panel the panel covers the window's background, which must
// come back when the panel goes.
TEST_F(InformationTest, GoesWithoutATraceBesideASmallPicture) {
  std::string path = WriteScratchFile("tiny.jpg", FlatPicture(16, 16, {{1, 1, 1, 0}}, 70));
  // Static so that the lambdas, which capture nothing, can share it from step to step.
  static uint32_t before;
  headless::WhenIdle([] {
    before = headless::ClientPixel(Window(), 60, 14);
    UserPressedKey(Window(), 'I', 0);
  });
  headless::WhenIdle([] {
    // Shows that the panel really covers this point, right of the 16-pixel picture; without it the
    // last comparison could hold with no panel ever drawn.
    EXPECT_NE(headless::ClientPixel(Window(), 60, 14), before) << "no panel at (60, 14)";
    UserPressedKey(Window(), 'I', 0);
  });
  headless::WhenIdle([] { EXPECT_EQ(headless::ClientPixel(Window(), 60, 14), before); });
  Run(path.c_str());
  EXPECT_EQ(headless::IdleStepsLeft(), 0u);
}

}  // namespace
