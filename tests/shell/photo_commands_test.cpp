// SPDX-License-Identifier: MIT
// What every photo viewer does, in both views: turning and mirroring the view, copying the
// picture, the slideshow, the Keys box, Left and Right through the folder, the work area, and in
// true colour the fit by default and the actual size of a picture Auto halved for it; and the 1.1
// view's message box that offers true colour for a file only it shows.
#include <filesystem>

#include "platform/core/memory.h"
#include "platform/window/dialog.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/user_input.h"
#include "shell/command_ids.h"
#include "shell/commands.h"
#include "shell/display.h"
#include "shell/key_bindings.h"
#include "shell/resources.h"
#include "shell/shell_state.h"
#include "shell/shown_picture.h"
#include "shell/slideshow.h"
#include "shell/view_scale.h"
#include "shell/viewer_state.h"
#include "tests/shell/viewer_fixture.h"
#include "tests/support/pictures.h"
#include "tests/support/scratch_files.h"
#include "tests/support/true_colour_pictures.h"

namespace {

namespace fs = std::filesystem;

class PhotoCommandsTest : public ViewerTest {
 protected:
  // A folder of its own on disk with `count` grey pictures of different widths, "p1.jpg" on.
  std::vector<std::string> Folder(const std::string& name, int count) {
    std::string folder = ScratchPath(name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::vector<std::string> paths;
    for (int i = 1; i <= count; ++i)
      paths.push_back(WriteScratchFile(name + "/p" + std::to_string(i) + ".jpg",
                                       FlatPicture(16 * i, 16, {{1, 1, 1, 0}}, 50 * i)));
    return paths;
  }
  // The client pixel as the bitmap shown has it at (x, y) from its top left.
  static uint32_t ShownPixel(int x, int y) {
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(display.image));
    const uint8_t* row = reinterpret_cast<const uint8_t*>(header) + DibPixelsOffset(*header) +
                         size_t(header->biHeight - 1 - y) * DibRowBytes(header->biWidth, 24);
    uint32_t pixel = 0xFF000000u | row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
    GlobalUnlock(display.image);
    return pixel;
  }
};

TEST_F(PhotoCommandsTest, RAndShiftRTurnTheViewAndMMirrorsItInEitherView) {
  for (bool true_colour : {false, true}) {
    SCOPED_TRACE(true_colour ? "true colour" : "1.1 view");
    SetUp();
    std::string path = PhotoFile("turn.jpg", 60, 30, "-sample 1x1");
    Image stored = DecodeFile(path, 0, SIZE_FULL);
    TrueColourImage stored_true = DecodeTrueColourPath(path);
    // The colour of the stored picture's pixel, as the view shows it.
    auto stored_pixel = [&](int x, int y) {
      return true_colour ? PixelOf(stored_true.Rgb(x, y)) : PixelOf(stored.Colour(stored.At(x, y)));
    };
    headless::WhenIdle([] { Key('R'); });
    headless::WhenIdle([&] {
      // A quarter clockwise: 30 x 60, the stored top left at the top right.
      EXPECT_EQ(display.shown_width, 30);
      EXPECT_EQ(display.shown_height, 60);
      EXPECT_EQ(ClientRect().bottom, 60);
      POINT origin = PictureOrigin(Window());
      EXPECT_EQ(headless::ClientPixel(Window(), origin.x + 29, origin.y), stored_pixel(0, 0));
      EXPECT_EQ(headless::ClientPixel(Window(), origin.x, origin.y), stored_pixel(0, 29));
      if (true_colour) {
        EXPECT_NE(Caption().find(" 30x60 "), std::string::npos) << Caption();
      }
      Key('R', MK_SHIFT);
      Key('M');
    });
    headless::WhenIdle([&] {
      // Back, then mirrored: the stored top right at the top left.
      EXPECT_EQ(display.shown_width, 60);
      POINT origin = PictureOrigin(Window());
      EXPECT_EQ(headless::ClientPixel(Window(), origin.x, origin.y), stored_pixel(59, 0));
      if (!true_colour) {
        EXPECT_EQ(Caption(), "Kestrix 1.1 <turn.jpg 60x30 444>");
      }
    });
    viewer.true_colour_option = true_colour;
    Run(path.c_str());
    EXPECT_EQ(headless::IdleStepsLeft(), 0u);
    TearDown();
  }
}

TEST_F(PhotoCommandsTest, CtrlCCopiesThePictureAsShownAndItsPath) {
  std::string path = PhotoFile("copy.jpg", 40, 20);
  KeyWhenIdle('R');
  KeyWhenIdle('C', MK_CONTROL);
  viewer.true_colour_option = 1;
  Run(path.c_str());
  std::optional<headless::ClipboardRecord> copied = headless::Clipboard();
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->width, 20);
  EXPECT_EQ(copied->height, 40);
  EXPECT_EQ(copied->bit_count, 24);
  EXPECT_EQ(copied->path, path);
}

// A file named from the current folder is copied with its whole path, which a paste elsewhere
// needs.
TEST_F(PhotoCommandsTest, CtrlCCopiesTheWholePathOfAFileNamedFromTheCurrentFolder) {
  std::string path = PhotoFile("relative.jpg", 40, 20);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::path(path).parent_path());
  KeyWhenIdle('C', MK_CONTROL);
  Run("./relative.jpg");
  std::filesystem::current_path(before);
  std::optional<headless::ClipboardRecord> copied = headless::Clipboard();
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->path, path);
}

TEST_F(PhotoCommandsTest, ASlideshowStepsAtItsDelayAndStopsAfterTheLast) {
  std::vector<std::string> pictures = Folder("show", 3);
  std::vector<std::string> seen;
  auto note = [&] { seen.push_back(shell.path); };
  KeyWhenIdle('S');
  headless::WhenIdle([&] {
    headless::ElapseTime(4999);  // not yet
    note();
  });
  headless::WhenIdle([&] { headless::ElapseTime(1); });
  headless::WhenIdle([&] {
    note();
    Key('2');  // two seconds a picture from now on
  });
  headless::WhenIdle([&] { headless::ElapseTime(2000); });
  headless::WhenIdle([&] {
    note();
    headless::ElapseTime(2000);  // after the last: it stops
  });
  headless::WhenIdle([&] {
    note();
    EXPECT_FALSE(slideshow.running);
    Key('1');  // no slideshow: 1 is the actual size again
  });
  Run(pictures[0].c_str());
  EXPECT_EQ(seen, (std::vector<std::string>{pictures[0], pictures[1], pictures[2], pictures[2]}));
  EXPECT_EQ(viewer.slideshow_delay, 2);
}

TEST_F(PhotoCommandsTest, ShiftSGoesRoundTheFolderAndSStopsIt) {
  std::vector<std::string> pictures = Folder("round", 2);
  std::vector<std::string> seen;
  KeyWhenIdle('S', MK_SHIFT);
  for (int i = 0; i < 3; ++i)
    headless::WhenIdle([&] {
      headless::ElapseTime(5000);
      seen.push_back(shell.path);
    });
  headless::WhenIdle([&] {
    seen.push_back(shell.path);
    Key('S');
  });
  headless::WhenIdle([&] { headless::ElapseTime(5000); });
  Run(pictures[0].c_str());
  // The timer's message is served after the step that let the time pass.
  EXPECT_EQ(seen, (std::vector<std::string>{pictures[0], pictures[1], pictures[0], pictures[1]}));
  EXPECT_EQ(shell.path, pictures[1]) << "stopped";
}

// In the 1.1 view a picture that fails brings up its box; the slideshow's time that passes
// while the box is up brings no other box over it, and its time starts again once it is closed.
TEST_F(PhotoCommandsTest, ASlideshowWaitsWhileAFailuresBoxIsUp) {
  std::vector<std::string> pictures = Folder("boxes", 1);
  std::string bad = WriteScratchFile("boxes/p2.jpg", Bytes{'n', 'o', 't'});
  KeyWhenIdle('S', MK_SHIFT);
  headless::WhileBoxIsUp([] { headless::ElapseTime(60000); });
  headless::WhenIdle([] { headless::ElapseTime(5000); });  // to the bad file and its box
  size_t boxes_after_it = 0;
  std::string after_it;
  headless::WhenIdle([&] {
    boxes_after_it = headless::MessageBoxes().size();
    after_it = shell.path;
    headless::ElapseTime(5000);  // the time starts again: round to the first
  });
  std::string last;
  headless::WhenIdle([&] { last = shell.path; });
  Run(pictures[0].c_str());
  EXPECT_EQ(boxes_after_it, 1u) << "a box over the box";
  EXPECT_EQ(after_it, bad);
  EXPECT_EQ(last, pictures[0]);
}

TEST_F(PhotoCommandsTest, TheKeysBoxListsEveryKeyOfTheTable) {
  Choose(CMD_KEYS);
  Run();
  ASSERT_EQ(headless::Dialogs().size(), 1u);
  const headless::DialogRecord& box = headless::Dialogs()[0];
  EXPECT_EQ(box.name, "KeysKestrix");
  ASSERT_FALSE(box.texts.empty());
  for (const KeyBinding& row : KEY_BINDINGS) {
    EXPECT_NE(box.texts[0].find(row.does), std::string::npos) << row.does;
    if (row.when == KeyWhen::ALWAYS) {
      EXPECT_NE(box.texts[0].find(row.key_name), std::string::npos) << row.key_name;
    }
  }
}

// A key or a menu item whose command had no row of the command table would do nothing.
TEST(CommandTable, HasARowForEveryKeyAndMenuItem) {
  for (const KeyBinding& row : KEY_BINDINGS) EXPECT_TRUE(IsCommand(row.command)) << row.key_name;
  for (const MenuResource& menu : KESTRIX_INSTANCE.menus)
    for (const MenuTemplateItem& item : menu.items)
      if (item.id != 0) {
        EXPECT_TRUE(IsCommand(item.id)) << item.text;
      }
  EXPECT_FALSE(IsCommand(0));
}

TEST_F(PhotoCommandsTest, LeftAndRightStepWhileThePictureFitsAcrossAndScrollWhenNot) {
  std::string folder = ScratchPath("sideways");
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::string narrow = WriteScratchFile("sideways/a.jpg", FlatPicture(100, 50, {{1, 1, 1, 0}}, 80));
  std::string wide = WriteScratchFile("sideways/b.jpg", FlatPicture(2000, 50, {{1, 1, 1, 0}}, 90));
  KeyWhenIdle(VK_RIGHT);  // a fits: the next picture
  headless::WhenIdle([&] {
    EXPECT_EQ(shell.path, wide);
    EXPECT_GT(display.hscroll_max, 0);
    Key(VK_RIGHT);  // b does not: it scrolls
  });
  headless::WhenIdle([&] {
    EXPECT_EQ(shell.path, wide);
    EXPECT_EQ(display.hscroll_pos, LINE_STEP);
    Key(VK_LEFT);
    Key(VK_LEFT);  // at the left edge, still scrolling: the bar is there
  });
  headless::WhenIdle([&] {
    EXPECT_EQ(shell.path, wide);
    EXPECT_EQ(display.hscroll_pos, 0);
  });
  Choose(CMD_FULL_SIZE);  // 2000 pixels stay wider than the window
  Run(narrow.c_str());
  EXPECT_EQ(headless::IdleStepsLeft(), 0u);
}

TEST_F(PhotoCommandsTest, TheWindowStandsAndFitsWithinTheWorkArea) {
  // A panel of 30 pixels at the top and a dock of 100 at the left.
  headless::SetWorkArea({100, 30, 1024, 768});
  std::string path = AddGreyPicture("work.jpg", 2000, 1500);
  Choose(CMD_FULL_SIZE);
  Choose(CMD_REDRAW);
  Run(path.c_str());
  RECT window = WindowRect();
  EXPECT_EQ(window.left, 110);
  EXPECT_EQ(window.top, 40);
  // The area less 48 each way, one scroll bar more, as the 1.1 rule has it for the screen.
  EXPECT_EQ(window.right - window.left, 924 - 48 + 16);
  EXPECT_EQ(window.bottom - window.top, 738 - 48 + 16);
}

TEST_F(PhotoCommandsTest, AWindowMovedNearTheEdgeKeepsItsPlaceUnlessTheNextPictureWouldPassIt) {
  std::string folder = ScratchPath("edge");
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::string small = WriteScratchFile("edge/a.jpg", FlatPicture(200, 100, {{1, 1, 1, 0}}, 80));
  WriteScratchFile("edge/b.jpg", FlatPicture(300, 100, {{1, 1, 1, 0}}, 90));
  headless::WhenIdle([] {
    UserMovedWindow(Window(), 500, 300);
    Key(VK_SPACE);
  });
  headless::WhenIdle([] {
    EXPECT_EQ(WindowRect().left, 500);
    EXPECT_EQ(WindowRect().top, 300);
    UserMovedWindow(Window(), 900, 300);
    Key(VK_SPACE);
  });
  Run(small.c_str());
  // Back onto the screen just enough: 200 + the frame, at the right edge.
  EXPECT_EQ(WindowRect().right, 1024);
  EXPECT_EQ(WindowRect().top, 300);
}

TEST_F(PhotoCommandsTest, ATrueColourPictureIsFittedByDefaultAndNeverEnlarged) {
  std::string large = PhotoFile("fit-large.jpg", 1500, 500);
  std::string small = PhotoFile("fit-small.jpg", 300, 100);
  viewer.true_colour_option = 1;
  headless::WhenIdle([&] {
    // Into the largest client area, 968 x 672: 968 x 323, from the file's full pixels, since
    // half of them (750 wide) would not do.
    EXPECT_TRUE(Checked(CMD_ZOOM_TO_WINDOW));
    EXPECT_EQ(ClientRect().right, 968);
    EXPECT_EQ(ClientRect().bottom, 323);
    EXPECT_FALSE(shown_picture.half);
    UserDroppedFiles(Window(), {small});
  });
  Run(large.c_str());
  EXPECT_EQ(view_scale.scale, 1.0);
  EXPECT_EQ(ClientRect().right, 300);
}

TEST_F(PhotoCommandsTest, OneShowsTheFilesPixelsOfAPictureThatAutoHalvedForItsFit) {
  std::string path = PhotoFile("actual.jpg", 3000, 2000);
  TrueColourImage full = DecodeTrueColourPath(path, 0, SIZE_FULL);
  viewer.true_colour_option = 1;
  headless::WhenIdle([&] {
    // Half its pixels are enough for the fit: decoded at half size.
    EXPECT_TRUE(shown_picture.half_by_auto);
    EXPECT_EQ(display.shown_width, 968);
    EXPECT_NE(Caption().find(" 3000x2000 4:2:0 32% - Kestrix"), std::string::npos) << Caption();
    Key('1');
  });
  Run(path.c_str());
  // Decoded anew at full size and shown one to one, about the picture's middle.
  EXPECT_FALSE(shown_picture.half);
  EXPECT_EQ(view_scale.scale, 1.0);
  EXPECT_EQ(display.shown_width, 3000);
  EXPECT_NE(Caption().find(" 3000x2000 4:2:0 - Kestrix"), std::string::npos) << Caption();
  EXPECT_GT(display.hscroll_pos, 1000);
  EXPECT_EQ(ShownPixel(1500, 1000), PixelOf(full.Rgb(1500, 1000)));
}

TEST_F(PhotoCommandsTest, ZoomingPastTheHalfSizePixelsDecodesTheFilesOwn) {
  std::string path = PhotoFile("past.jpg", 3000, 2000);
  viewer.true_colour_option = 1;
  for (int step = 0; step < 4; ++step) KeyWhenIdle(VK_OEM_PLUS);
  Run(path.c_str());
  // 0.32 of the file, then steps of the square root of 2 from the half picture's 0.65: the
  // third step, 1.41 of the half picture, is 0.71 of the file's, decoded for it; then 1.0.
  EXPECT_FALSE(shown_picture.half);
  EXPECT_NEAR(view_scale.scale, 1.0, 1e-9);
}

TEST_F(PhotoCommandsTest, The11ViewsBoxOffersTrueColourForAFileOnlyItShows) {
  std::string progressive = PhotoFile("offer.jpg", 80, 60, "-progressive");
  std::string text_file = AddFile("text.jpg", Bytes{'n', 'o', 't', ' ', 'J', 'P', 'E', 'G'});
  headless::AnswerChoiceBox(0);  // OK: as the box always did
  headless::WhenIdle([&] { UserDroppedFiles(Window(), {progressive}); });
  headless::WhenIdle([&] {
    EXPECT_FALSE(Checked(CMD_TRUE_COLOUR));
    EXPECT_EQ(display.image, nullptr);
    UserDroppedFiles(Window(), {text_file});
  });
  headless::WhenIdle([&] {
    headless::AnswerChoiceBox(1);
    UserDroppedFiles(Window(), {progressive});
  });
  Run(progressive.c_str());
  const auto& boxes = headless::MessageBoxes();
  ASSERT_EQ(boxes.size(), 4u);
  std::string message = progressive + ": Marker c2 shouldn't be here!\n";
  for (size_t i : {0u, 1u, 3u}) {
    EXPECT_EQ(boxes[i].text, message);
    EXPECT_EQ(boxes[i].title, "Kestrix 1.1");
    EXPECT_EQ(boxes[i].buttons, (std::vector<std::string>{"OK", "Show in true colour"}));
  }
  // A file that true colour cannot show either: the box as it always was.
  EXPECT_EQ(boxes[2].text, "text.jpg doesn't look like a JPEG...\n");
  EXPECT_TRUE(boxes[2].buttons.empty());
  // The second button: True colour checked, and the file shown in it.
  EXPECT_TRUE(Checked(CMD_TRUE_COLOUR));
  EXPECT_NE(display.image, nullptr);
  EXPECT_NE(Caption().find("offer.jpg"), std::string::npos);
  EXPECT_NE(Caption().find("80x60 progressive 4:2:0 - Kestrix"), std::string::npos) << Caption();
}

}  // namespace
