// The real kestrix under Xvfb: its window shows exactly the picture that kestrix-decode writes
// for the same file, one to one in the palette's colours (or, with --true-colour, in 24 bits),
// with the caption as its title; a picture larger than the screen gets scroll bars; and the
// close button ends the program.
#include <gtest/gtest.h>

#include <QImage>
#include <thread>

#include "tests/shell/x_session.h"
#include "tests/support/pictures.h"

namespace {

using namespace std::chrono_literals;

constexpr auto START_TIMEOUT = 30s;
constexpr auto PAINT_TIMEOUT = 15s;
constexpr auto EXIT_TIMEOUT = 15s;
constexpr int LIMIT_WIDTH = 1024 - 48, LIMIT_HEIGHT = 768 - 48;

// The picture as kestrix-decode writes it for the file, in RGB.
QImage DecodedPicture(const std::string& jpeg, const std::string& name,
                      const std::string& options = "") {
  std::string bmp = TestFolder() + "/" + name + ".bmp";
  std::string command =
      std::string("'") + KESTRIX_DECODE_PATH + "' " + options + " '" + jpeg + "' '" + bmp + "'";
  if (RunCommand(command) != 0) return QImage();
  return QImage(QString::fromStdString(bmp)).convertToFormat(QImage::Format_RGB32);
}

bool RowsEqual(const QImage& a, int a_row, const QImage& b, int b_row, int width) {
  for (int x = 0; x < width; ++x)
    if (a.pixel(x, a_row) != b.pixel(x, b_row)) return false;
  return true;
}

// Where the client area shows the picture's top-left `width` x `height` pixels in the window:
// the row below the menu bar at which they start, or an explanation of the mismatch.
std::optional<int> FindPicture(const QImage& shot, const QImage& picture, int width, int height,
                               std::string* mismatch) {
  for (int top = 1; top + height <= shot.height(); ++top) {
    if (!RowsEqual(shot, top, picture, 0, width)) continue;
    for (int y = 0; y < height; ++y) {
      if (!RowsEqual(shot, top + y, picture, y, width)) {
        *mismatch = "client row " + std::to_string(y) + " differs from the picture";
        return std::nullopt;
      }
    }
    return top;
  }
  *mismatch = "the picture's first row is nowhere in the window";
  return std::nullopt;
}

struct Shown {
  TopWindow window;
  QImage shot;
  int client_top;
};

// Starts kestrix on the file, waits for the caption and for the picture to be painted.
std::optional<Shown> ShowInViewer(XSession& x, pid_t* viewer, const std::string& jpeg,
                                  const std::string& caption, const QImage& picture,
                                  int client_width, int client_height_below_menu_limit,
                                  const std::string& option = "") {
  std::vector<std::string> arguments = {KESTRIX_VIEWER_PATH, jpeg};
  if (!option.empty()) arguments.insert(arguments.begin() + 1, option);
  *viewer = x.Launch(arguments);
  EXPECT_GT(*viewer, 0);
  std::optional<TopWindow> window = x.WaitForWindow(caption, START_TIMEOUT);
  if (!window) {
    ADD_FAILURE() << "no window titled \"" << caption << "\"";
    return std::nullopt;
  }
  std::string mismatch;
  auto deadline = std::chrono::steady_clock::now() + PAINT_TIMEOUT;
  while (std::chrono::steady_clock::now() < deadline) {
    window = x.WaitForWindow(caption, 1s);
    if (!window) continue;
    QImage shot = x.Grab(window->x, window->y, window->width, window->height);
    int height = std::min(picture.height(), client_height_below_menu_limit);
    if (std::optional<int> top = FindPicture(shot, picture, client_width, height, &mismatch))
      return Shown{*window, shot, *top};
    std::this_thread::sleep_for(100ms);
  }
  ADD_FAILURE() << "the window never showed the picture: " << mismatch;
  return std::nullopt;
}

void SaveScreenshot(const QImage& shot, const std::string& name) {
  shot.save(QString::fromStdString(std::string(KESTRIX_SCREENSHOT_DIR) + "/" + name + ".png"));
}

void CloseViewer(XSession& x, pid_t viewer, XWindowId window) {
  x.AskToClose(window);
  std::optional<int> status = x.WaitForExit(viewer, EXIT_TIMEOUT);
  ASSERT_TRUE(status.has_value()) << "kestrix did not end after its close button";
  EXPECT_EQ(*status, 0);
}

class ViewerE2ETest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(x.Start(&error)) << error;
  }
  XSession x;
};

TEST_F(ViewerE2ETest, ShowsTheSampleAtItsSizeWithItsCaption) {
  QImage picture = DecodedPicture(KESTRIX_SAMPLE_PATH, "sample");
  ASSERT_EQ(picture.size(), QSize(640, 426));
  pid_t viewer = -1;
  std::optional<Shown> shown = ShowInViewer(
      x, &viewer, KESTRIX_SAMPLE_PATH, "Kestrix 1.1 <sample.jpg 640x426 411>", picture, 640, 426);
  ASSERT_TRUE(shown);
  // The client area is exactly the picture: the window's width, and all below the menu bar.
  EXPECT_EQ(shown->window.x, 10);
  EXPECT_EQ(shown->window.y, 10);
  EXPECT_EQ(shown->window.width, 640);
  EXPECT_EQ(shown->client_top + 426, shown->window.height);
  SaveScreenshot(shown->shot, "viewer-sample");
  CloseViewer(x, viewer, shown->window.id);
}

TEST_F(ViewerE2ETest, ShowsTheSampleInTrueColourAsKestrixDecodeWritesIt) {
  QImage picture = DecodedPicture(KESTRIX_SAMPLE_PATH, "sample-true-colour", "--true-colour");
  ASSERT_EQ(picture.size(), QSize(640, 426));
  ASSERT_NE(picture, DecodedPicture(KESTRIX_SAMPLE_PATH, "sample")) << "not a view of its own";
  pid_t viewer = -1;
  std::optional<Shown> shown =
      ShowInViewer(x, &viewer, KESTRIX_SAMPLE_PATH, "Kestrix 1.1 <sample.jpg 640x426 411>", picture,
                   640, 426, "--true-colour");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->window.width, 640);
  EXPECT_EQ(shown->client_top + 426, shown->window.height);
  SaveScreenshot(shown->shot, "viewer-true-colour");
  CloseViewer(x, viewer, shown->window.id);
}

TEST_F(ViewerE2ETest, ShowsALargePictureWithScrollBars) {
  // 1100 x 900 stays full size, and is larger than the 976 x 720 the window may take.
  std::string jpeg = EncodeWithCjpeg(GeneratePicture(1100, 900, 3), "-quality 90", "large.jpg");
  QImage picture = DecodedPicture(jpeg, "large");
  ASSERT_EQ(picture.size(), QSize(1100, 900));
  pid_t viewer = -1;
  std::optional<Shown> shown =
      ShowInViewer(x, &viewer, jpeg, "Kestrix 1.1 <large.jpg 1100x900 411>", picture, LIMIT_WIDTH,
                   LIMIT_HEIGHT - 80);
  ASSERT_TRUE(shown);
  int bar = shown->window.width - LIMIT_WIDTH;
  EXPECT_GT(bar, 0);
  EXPECT_EQ(shown->window.height, LIMIT_HEIGHT + bar);
  // Below the picture's rows: the horizontal bar, then the window's end.
  int client_height = shown->window.height - bar - shown->client_top;
  std::string mismatch;
  EXPECT_TRUE(FindPicture(shown->shot.copy(0, 0, LIMIT_WIDTH, shown->client_top + client_height),
                          picture, LIMIT_WIDTH, client_height, &mismatch))
      << mismatch;
  SaveScreenshot(shown->shot, "viewer-large");
  CloseViewer(x, viewer, shown->window.id);
}

TEST(ViewerCommandLine, HelpAndVersionNeedNoDisplay) {
  std::string output;
  std::string viewer = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '") +
                       KESTRIX_VIEWER_PATH + "'";
  EXPECT_EQ(RunCommand(viewer + " --version", &output), 0);
  EXPECT_EQ(output, "kestrix (Kestrix) " KESTRIX_VERSION "\n");
  EXPECT_EQ(RunCommand(viewer + " --help", &output), 0);
  EXPECT_EQ(output.rfind("usage: kestrix [FILE.jpg]\n", 0), 0u) << output;
  EXPECT_NE(RunCommand(viewer + " sample.jpg 2>/dev/null"), 0) << "no display, no window";
}

}  // namespace
