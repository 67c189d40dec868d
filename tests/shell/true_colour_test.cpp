// The true-colour view in the viewer: its Display item, the picture painted in 24 bits as the
// library decodes it, the caption of the file's kind, progress over all the passes of a
// progressive file, a damaged file shown with its warning, a fatal error's message, the EXIF
// orientations, and one decode at a time.
#include "platform/core/memory.h"
#include "platform/window/menu.h"
#include "platform/window/user_input.h"
#include "platform/window/window_records.h"
#include "shell/display.h"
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

  // Whether the client area shows `picture` from its top-left corner, background beyond it.
  static ::testing::AssertionResult ShowsTrueColour(const TrueColourImage& picture) {
    return ShowsPixels([&](int x, int y) {
      return x < picture.width() && y < picture.height() ? PixelOf(picture.Rgb(x, y)) : WHITE;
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

TEST_F(TrueColourViewTest, TheOptionTakesEffectAtTheNextRedraw) {
  std::string path = PhotoFile("view.jpg", 150, 100, "-sample 2x2");
  TrueColourImage expected = DecodeTrueColourPath(path);
  Choose(CMD_TRUE_COLOUR);
  std::string caption_before_redraw;
  headless::WhenIdle([&] { caption_before_redraw = Caption(); });
  Choose(CMD_REDRAW);
  Run(path.c_str());
  EXPECT_EQ(caption_before_redraw, "Kestrix 1.1 <view.jpg 150x100 411>");
  EXPECT_EQ(Caption(), "Kestrix 1.1 <view.jpg 150x100 411>");
  EXPECT_TRUE(ShowsTrueColour(expected));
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
  const Step steps[] = {
      {CMD_GRAY_ONLY, 1, SIZE_AUTO, "Kestrix 1.1 <sizes.jpg 600x150 prog 422> shrinked 2x"},
      {CMD_FULL_SIZE, 1, SIZE_FULL, "Kestrix 1.1 <sizes.jpg 1200x300 prog 422>"},
      {CMD_GRAY_ONLY, 0, SIZE_FULL, "Kestrix 1.1 <sizes.jpg 1200x300 prog 422>"},
      {CMD_HALF_SIZE, 0, SIZE_HALF, "Kestrix 1.1 <sizes.jpg 600x150 prog 422> shrinked 2x"},
  };
  for (const Step& step : steps) {
    Choose(step.command);
    Choose(CMD_REDRAW);
    headless::WhenIdle([&step, path] {
      EXPECT_EQ(Caption(), step.caption);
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
  EXPECT_NE(std::find(progress.begin(), progress.end(), "Kestrix 1.1 <p.jpg 25%>"), progress.end());
  std::vector<int> percentages;
  for (const std::string& caption : progress)
    percentages.push_back(std::stoi(caption.substr(caption.rfind(' ') + 1)));
  EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end()));
  EXPECT_EQ(Caption(), "Kestrix 1.1 <p.jpg 320x480 prog 411>");
}

TEST_F(TrueColourViewTest, AFileCutShortShowsWhatWasDecodedAndSaysSo) {
  Bytes jpeg = ReadFileBytes(PhotoFile("cut.jpg", 120, 80));
  jpeg.resize(jpeg.size() - jpeg.size() / 4);
  std::string path = AddFile("cut.jpg", jpeg);
  TrueColourImage expected = DecodeTrueColourBytes(jpeg);
  RunInTrueColour(path);
  EXPECT_TRUE(headless::MessageBoxes().empty());
  EXPECT_EQ(Caption(), "Kestrix 1.1 <cut.jpg 120x80 411> damaged: Premature end of JPEG file");
  EXPECT_TRUE(ShowsTrueColour(expected));
}

TEST_F(TrueColourViewTest, AFatalErrorShowsTheLibrarysMessageAndNoPicture) {
  std::string good = AddGreyPicture("good.jpg", 96, 64);
  std::string bad = AddFile("bad.jpg", {0xFF, 0xD8, 0xFF, 0xC3, 0, 2});
  headless::WhenIdle([bad] { EXPECT_TRUE(UserDroppedFiles(Window(), {bad})); });
  RECT before{};
  headless::WhenIdle([&before] { before = WindowRect(); });
  RunInTrueColour(good);
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text, "bad.jpg: Unsupported JPEG process: SOF type 0xc3\n");
  EXPECT_EQ(headless::MessageBoxes()[0].title, "Kestrix 1.1");
  EXPECT_EQ(display.image, nullptr);
  EXPECT_EQ(Caption(), "Kestrix 1.1 <good.jpg 96x64  Y >");
  EXPECT_EQ(WindowRect().right - WindowRect().left, before.right - before.left);
  EXPECT_TRUE(EnabledByPosition(0));
  EXPECT_TRUE(CloseEnabled());
}

TEST_F(TrueColourViewTest, EachExifOrientationTurnsThePictureAsItSays) {
  constexpr int WIDTH = 48, HEIGHT = 32;
  Bytes plain = ReadFileBytes(PhotoFile("stored.jpg", WIDTH, HEIGHT, "-sample 1x1"));
  TrueColourImage stored = DecodeTrueColourBytes(plain);
  for (const ExifTurn& turn : EXIF_TURNS) {
    SCOPED_TRACE(int{turn.orientation});
    SetUp();
    // Both byte orders of EXIF data, in turn.
    Bytes exif = ExifOrientationSegment(turn.orientation, turn.orientation % 2 == 0);
    RunInTrueColour(AddFile("turned.jpg", WithApp1(plain, exif)));
    int shown_width = turn.exchanged ? HEIGHT : WIDTH,
        shown_height = turn.exchanged ? WIDTH : HEIGHT;
    EXPECT_EQ(Caption(), "Kestrix 1.1 <turned.jpg " + std::to_string(shown_width) + "x" +
                             std::to_string(shown_height) + " 444>");
    // No narrower than the smallest window's client area.
    ASSERT_EQ(ClientRect().right, std::max(shown_width, 152));
    ASSERT_EQ(ClientRect().bottom, shown_height);
    int mismatches = 0;
    for (int y = 0; y < HEIGHT; ++y) {
      for (int x = 0; x < WIDTH; ++x) {
        Position at = TurnedPosition(turn, x, y, WIDTH, HEIGHT);
        mismatches += headless::ClientPixel(Window(), at.x, at.y) != PixelOf(stored.Rgb(x, y));
      }
    }
    EXPECT_EQ(mismatches, 0);
    TearDown();
  }
}

TEST_F(TrueColourViewTest, BadExifDataLeavesThePictureAsStored) {
  Bytes plain = ReadFileBytes(PhotoFile("bad-exif.jpg", 40, 24, "-sample 1x1"));
  Bytes damaged = ExifOrientationSegment(6);
  damaged.resize(20);  // cut inside its directory
  std::string path = AddFile("bad-exif.jpg", WithApp1(plain, damaged));
  RunInTrueColour(path);
  EXPECT_EQ(Caption(), "Kestrix 1.1 <bad-exif.jpg 40x24 444>");
  EXPECT_TRUE(ShowsTrueColour(DecodeTrueColourBytes(plain)));
}

TEST_F(TrueColourViewTest, APictureTooLargeToScrollIsRefused) {
  Bytes narrow = ReadFileBytes(EncodeWithCjpeg(GeneratePicture(16, 8, 1), "-grayscale", "w.jpg"));
  std::string path = AddFile("wide.jpg", WithFrameSize(narrow, 40000, 8));
  // Half size, the automatic choice for so wide a picture, shows it; full size cannot.
  std::string half_caption;
  headless::WhenIdle([&half_caption] { half_caption = Caption(); });
  Choose(CMD_FULL_SIZE);
  Choose(CMD_REDRAW);
  RunInTrueColour(path);
  // The data is for a narrower picture: the rest of it is damaged.
  EXPECT_EQ(half_caption.rfind("Kestrix 1.1 <wide.jpg 20000x4  Y > shrinked 2x damaged: ", 0), 0u)
      << half_caption;
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text,
            "wide.jpg: the 40000x8 picture is larger than 32767 pixels each way\n");
}

TEST_F(TrueColourViewTest, AFileDroppedDuringADecodeWaitsForIt) {
  std::string slow = PhotoFile("slow.jpg", 320, 480, "-progressive");
  std::string next = AddGreyPicture("next.jpg", 40, 30);
  bool decoding_at_drop = false;
  headless::WhenPeeking([&] {
    decoding_at_drop = viewer.decodes_running == 1;
    EXPECT_TRUE(UserDroppedFiles(Window(), {next}));
    EXPECT_FALSE(UserChoseMenuItem(Window(), CMD_TRUE_COLOUR));
  });
  RunInTrueColour(slow);
  EXPECT_TRUE(decoding_at_drop);
  EXPECT_EQ(Caption(), "Kestrix 1.1 <next.jpg 40x30  Y >");
  EXPECT_TRUE(Checked(CMD_TRUE_COLOUR));
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

}  // namespace
