// SPDX-License-Identifier: MIT
// The true-colour view in the viewer: its Display item, the picture painted in 24 bits as the
// library decodes it, the caption of the file's kind, progress over all the passes of a
// progressive file, a damaged file shown with its warning, a fatal error's message, the EXIF
// orientations, and one decode at a time.
#include "platform/core/memory.h"
#include "platform/window/menu.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/user_input.h"
#include "platform/window/window_records.h"
#include "shell/display.h"
#include "shell/folder_pictures.h"
#include "shell/picture/current_picture.h"
#include "shell/shell_state.h"
#include "shell/viewer_state.h"
#include "tests/shell/viewer_fixture.h"
#include "tests/support/bmp_image.h"
#include "tests/support/pictures.h"
#include "tests/support/true_colour_pictures.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFFu;

class TrueColourViewTest : public ViewerTest {
 protected:
  // Runs the viewer on `path` with True colour checked from the start, as --true-colour does.
  int RunInTrueColour(const std::string& path) {
    viewer.true_colour_option = 1;
    return Run(path.c_str());
  }

  // Whether the client area shows `picture` where the display places it (centred where it is
  // smaller than the client area and fitted), background beyond it.
  static ::testing::AssertionResult ShowsTrueColour(const TrueColourImage& picture) {
    POINT origin = PictureOrigin(Window());
    return ShowsPixels([&](int x, int y) {
      int px = x - origin.x, py = y - origin.y;
      bool inside = px >= 0 && py >= 0 && px < picture.width() && py < picture.height();
      return inside ? PixelOf(picture.Rgb(px, py)) : WHITE;
    });
  }
};

TEST_F(TrueColourViewTest, TheItemStandsBelowASeparatorAfterTheSizesAndStartsUnchecked) {
  std::string path = AddGreyPicture("item.jpg", 32, 16);
  std::vector<bool> checked;
  headless::WhenIdle([&] { checked.push_back(Checked(CMD_TRUE_COLOUR)); });
  Choose(CMD_TRUE_COLOUR);
  headless::WhenIdle([&] { checked.push_back(Checked(CMD_TRUE_COLOUR)); });
  Choose(CMD_TRUE_COLOUR);
  headless::WhenIdle([&] {
    checked.push_back(Checked(CMD_TRUE_COLOUR));
    const std::vector<MenuItem>& display_items = GetMenu(Window())->items.at(1).popup->items;
    ASSERT_EQ(display_items.size(), 8u);
    EXPECT_EQ(display_items[4].text, "&Auto");
    EXPECT_TRUE(display_items[5].flags & MF_SEPARATOR);
    EXPECT_EQ(display_items[6].text, "&True colour");
    EXPECT_EQ(display_items[6].id, CMD_TRUE_COLOUR);
  });
  Run(path.c_str());
  EXPECT_EQ(checked, (std::vector<bool>{false, true, false}));
}

TEST_F(TrueColourViewTest, TheOptionShowsThePictureAgainAtOnce) {
  std::string path = PhotoFile("view.jpg", 150, 100, "-sample 2x2");
  TrueColourImage expected = DecodeTrueColourPath(path);
  std::string caption_in_true_colour;
  Choose(CMD_TRUE_COLOUR);
  headless::WhenIdle([&] {
    caption_in_true_colour = Caption();
    EXPECT_TRUE(ShowsTrueColour(expected));
  });
  Choose(CMD_TRUE_COLOUR);
  Run(path.c_str());
  EXPECT_EQ(caption_in_true_colour,
            "view.jpg " + PlaceInFolderText(path) + " 150x100 4:2:0 - Kestrix");
  EXPECT_EQ(Caption(), "Kestrix 1.1 <view.jpg 150x100 411>");
  EXPECT_EQ(ClientRect().right, 152) << "the smallest window's client area, wider than 150";
  EXPECT_EQ(ClientRect().bottom, 100);
}

TEST_F(TrueColourViewTest, GreyAndTheSizesKeepTheirMeaning) {
  std::string path = PhotoFile("sizes.jpg", 1200, 300, "-sample 2x1 -progressive");
  struct Step {
    UINT command;
    uint8_t grey, size_mode;
    const char* caption;
  };
  // Shown at their decoded size, not fitted; Auto then halves by the 1.1 rule.
  const Step steps[] = {
      {CMD_GRAY_ONLY, 1, SIZE_AUTO, "progressive 4:2:2 50%"},
      {CMD_FULL_SIZE, 1, SIZE_FULL, "progressive 4:2:2"},
      {CMD_GRAY_ONLY, 0, SIZE_FULL, "progressive 4:2:2"},
      {CMD_HALF_SIZE, 0, SIZE_HALF, "progressive 4:2:2 50%"},
  };
  viewer.zoom_to_window_option = 0;
  for (const Step& step : steps) {
    Choose(step.command);
    Choose(CMD_REDRAW);
    headless::WhenIdle([&step, path] {
      EXPECT_EQ(Caption(), "sizes.jpg " + PlaceInFolderText(path) + " 1200x300 " + step.caption +
                               " - Kestrix");
      TrueColourImage expected = DecodeTrueColourPath(path, step.grey, step.size_mode);
      EXPECT_EQ(expected.bit_count(), step.grey ? 8 : 24);
      EXPECT_TRUE(ShowsTrueColour(expected));
    });
  }
  RunInTrueColour(path);
  EXPECT_EQ(headless::IdleStepsLeft(), 0u);
}

TEST_F(TrueColourViewTest, AProgressiveFileShowsThePercentageOfAllItsScans) {
  std::string path = PhotoFile("p.jpg", 320, 480, "-progressive");
  RunInTrueColour(path);
  std::vector<std::string> progress = ProgressCaptions();
  ASSERT_GE(progress.size(), 20u);
  // The input pass over all the scans is half the work; the caption passes through it.
  std::string name = "p.jpg " + PlaceInFolderText(path);
  EXPECT_NE(std::find(progress.begin(), progress.end(), name + " loading 25% - Kestrix"),
            progress.end());
  std::vector<int> percentages;
  for (const std::string& caption : progress)
    percentages.push_back(std::stoi(caption.substr(caption.find("loading ") + 8)));
  EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end()));
  EXPECT_EQ(Caption(), name + " 320x480 progressive 4:2:0 - Kestrix");
}

TEST_F(TrueColourViewTest, AFileCutShortShowsWhatWasDecodedAndSaysSo) {
  Bytes jpeg = ReadFileBytes(PhotoFile("cut.jpg", 120, 80));
  jpeg.resize(jpeg.size() - jpeg.size() / 4);
  std::string path = AddFile("cut.jpg", jpeg);
  TrueColourImage expected = DecodeTrueColourBytes(jpeg);
  RunInTrueColour(path);
  EXPECT_TRUE(headless::MessageBoxes().empty());
  EXPECT_EQ(Caption(), "cut.jpg 120x80 4:2:0 damaged: Premature end of JPEG file - Kestrix");
  EXPECT_TRUE(ShowsTrueColour(expected));
}

TEST_F(TrueColourViewTest, AFatalErrorShowsTheLibrarysMessageInTheWindowAndNoPicture) {
  std::string good = AddGreyPicture("good.jpg", 96, 64);
  std::string bad = AddFile("bad.jpg", {0xFF, 0xD8, 0xFF, 0xC3, 0, 2});
  headless::WhenIdle([bad] {
    headless::ForgetTexts();
    EXPECT_TRUE(UserDroppedFiles(Window(), {bad}));
  });
  RECT before{};
  headless::WhenIdle([&before] { before = WindowRect(); });
  RunInTrueColour(good);
  // In the window, so that the next key goes on browsing; no box to close first.
  EXPECT_TRUE(headless::MessageBoxes().empty());
  EXPECT_TRUE(headless::DrewText(Window(), "bad.jpg: Unsupported JPEG process: SOF type 0xc3"));
  EXPECT_EQ(display.image, nullptr);
  EXPECT_EQ(Caption(), "bad.jpg - Kestrix");
  EXPECT_EQ(ScrollBar(SB_HORZ).max, 0);
  EXPECT_EQ(ScrollBar(SB_VERT).max, 0);
  EXPECT_EQ(WindowRect().right - WindowRect().left, before.right - before.left);
  EXPECT_TRUE(EnabledByPosition(0));
  EXPECT_TRUE(CloseEnabled());
}

// The viewer shows the picture turned as its EXIF data says, with the turned size in the caption
// and the window: one turn that exchanges the sides and one that does not, in either byte order
// (the true-colour decoder's tests check all eight).
class ExifTurnViewTest : public TrueColourViewTest,
                         public ::testing::WithParamInterface<ExifTurn> {};

TEST_P(ExifTurnViewTest, ShowsThePictureTurnedAsItsExifDataSays) {
  constexpr int WIDTH = 48, HEIGHT = 32;
  const ExifTurn& turn = GetParam();
  Bytes plain = ReadFileBytes(PhotoFile("stored.jpg", WIDTH, HEIGHT, "-sample 1x1"));
  TrueColourImage stored = DecodeTrueColourBytes(plain);
  Bytes exif = ExifOrientationSegment(turn.orientation, turn.orientation % 2 == 0);
  RunInTrueColour(AddFile("turned.jpg", WithApp1(plain, exif)));
  int shown_width = turn.exchanged ? HEIGHT : WIDTH, shown_height = turn.exchanged ? WIDTH : HEIGHT;
  EXPECT_EQ(Caption(), "turned.jpg " + std::to_string(shown_width) + "x" +
                           std::to_string(shown_height) + " 4:4:4 - Kestrix");
  // No narrower than the smallest window's client area.
  ASSERT_EQ(ClientRect().right, std::max(shown_width, 152));
  ASSERT_EQ(ClientRect().bottom, shown_height);
  int mismatches = 0;
  POINT origin = PictureOrigin(Window());
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      Position at = TurnedPosition(turn, x, y, WIDTH, HEIGHT);
      mismatches += headless::ClientPixel(Window(), origin.x + at.x, origin.y + at.y) !=
                    PixelOf(stored.Rgb(x, y));
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Orientation 6 (a quarter clockwise, big-endian EXIF) and 3 (half round, little-endian).
INSTANTIATE_TEST_SUITE_P(Turns, ExifTurnViewTest, ::testing::Values(EXIF_TURNS[5], EXIF_TURNS[2]),
                         [](const ::testing::TestParamInfo<ExifTurn>& info) {
                           return "Orientation" + std::to_string(info.param.orientation);
                         });

TEST_F(TrueColourViewTest, BadExifDataLeavesThePictureAsStored) {
  Bytes plain = ReadFileBytes(PhotoFile("bad-exif.jpg", 40, 24, "-sample 1x1"));
  Bytes damaged = ExifOrientationSegment(6);
  damaged.resize(20);  // cut inside its directory
  std::string path = AddFile("bad-exif.jpg", WithApp1(plain, damaged));
  RunInTrueColour(path);
  EXPECT_EQ(Caption(), "bad-exif.jpg 40x24 4:4:4 - Kestrix");
  EXPECT_TRUE(ShowsTrueColour(DecodeTrueColourBytes(plain)));
}

TEST_F(TrueColourViewTest, APictureTooLargeToScrollIsRefused) {
  Bytes narrow = ReadFileBytes(EncodeWithCjpeg(GeneratePicture(16, 8, 1), "-grayscale", "w.jpg"));
  std::string path = AddFile("wide.jpg", WithFrameSize(narrow, 40000, 8));
  // Half size, the automatic choice for so wide a picture, shows it; full size cannot.
  std::string half_caption;
  headless::WhenIdle([&half_caption] {
    half_caption = Caption();
    headless::ForgetTexts();
  });
  Choose(CMD_FULL_SIZE);
  Choose(CMD_REDRAW);
  viewer.zoom_to_window_option = 0;
  RunInTrueColour(path);
  // The data is for a narrower picture: the rest of it is damaged.
  EXPECT_EQ(half_caption.rfind("wide.jpg 40000x8 grey 50% damaged: ", 0), 0u) << half_caption;
  EXPECT_TRUE(headless::DrewText(
      Window(), "wide.jpg: the 40000x8 picture is larger than 32767 pixels each way"));
}

TEST_F(TrueColourViewTest, AFileDroppedDuringADecodeWaitsForIt) {
  std::string slow = PhotoFile("slow.jpg", 320, 480, "-progressive");
  std::string next = AddGreyPicture("next.jpg", 40, 30);
  bool decoding_at_drop = false;
  headless::WhenPeeking([&] {
    decoding_at_drop = Decoding();
    EXPECT_TRUE(UserDroppedFiles(Window(), {next}));
    EXPECT_FALSE(UserChoseMenuItem(Window(), CMD_TRUE_COLOUR));
  });
  RunInTrueColour(slow);
  EXPECT_TRUE(decoding_at_drop);
  EXPECT_EQ(Caption(), "next.jpg 40x30 grey - Kestrix");
  EXPECT_TRUE(Checked(CMD_TRUE_COLOUR));
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

}  // namespace
