// SPDX-License-Identifier: MIT
// The real kestrix under Xvfb, with no window manager, with openbox and with xfwm4, checked from
// the X server and its screen: the window shows exactly the picture that kestrix-decode writes
// for the same file, one to one in the palette's colours (or, with --true-colour, in 24 bits),
// with the caption as its title; a picture that fits is shown whole with no scroll bar and the
// client area equal to it; the frame lies on the screen; a picture larger than the screen gets
// scroll bars at the window's edges, maximised, restored and resized by the window manager too;
// a tiny picture's window shows its whole menu bar; F11 shows the picture alone on the black
// screen and Escape gives the window back; a fitted true-colour picture follows the window's
// size; and the close button ends the program.
// Screenshots of the windows are left in the build folder.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <map>

#include "tests/shell/screen_pictures.h"
#include "tests/shell/x_session.h"
#include "tests/support/bmp_image.h"
#include "tests/support/exif_builder.h"
#include "tests/support/pictures.h"
#include "tests/support/scratch_files.h"

namespace {

using namespace std::chrono_literals;

constexpr auto START_TIMEOUT = 30s;
constexpr auto SETTLE_TIMEOUT = 20s;
constexpr auto EXIT_TIMEOUT = 15s;
// How long a test keeps the window manager stopped at most: longer than a viewer that gives up
// waiting for it would wait.
constexpr auto PAUSE_TIMEOUT = 4s;
constexpr int LIMIT_WIDTH = XSession::SCREEN_WIDTH - 48;
constexpr int LIMIT_HEIGHT = XSession::SCREEN_HEIGHT - 48;

std::string JpegOf(int width, int height, const std::string& name) {
  return EncodeWithCjpeg(GeneratePicture(width, height, 3), "-quality 90", name);
}

bool RowsEqual(const QImage& a, int a_row, const QImage& b, int b_row, int width) {
  for (int x = 0; x < width; ++x)
    if (a.pixel(x, a_row) != b.pixel(x, b_row)) return false;
  return true;
}

// Whether the client window (a screenshot of it) shows the picture's top left in all of its
// client area: everything below the menu bar, less scroll bars of thickness `bar` at the right
// and the bottom, which must be there (something other than the picture). The height of the
// menu bar, or nullopt.
std::optional<int> PictureFillsClient(const QImage& shot, const QImage& picture, int bar) {
  int width = shot.width() - bar;
  if (width <= 0 || width > picture.width()) return std::nullopt;
  for (int top = 1; top < shot.height(); ++top) {
    if (!RowsEqual(shot, top, picture, 0, width)) continue;
    int rows = shot.height() - top - bar;
    if (rows <= 0 || rows > picture.height()) return std::nullopt;
    int bar_rows = 0;
    for (int y = 0; y < rows; ++y) {
      if (!RowsEqual(shot, top + y, picture, y, width)) return std::nullopt;
      bar_rows += bar > 0 && shot.pixel(width, top + y) != picture.pixel(width, y);
    }
    if (bar > 0 && bar_rows < rows / 2) return std::nullopt;
    return top;
  }
  return std::nullopt;
}

// Whether the client area below the menu bar shows the picture scaled into `place`, close to Qt's
// own smooth scaling (on average within `tolerance` levels), and one background colour beside it.
bool ShowsScaledPicture(const QImage& shot, int menu, const QImage& picture, const QRect& place,
                        double tolerance) {
  QImage scaled = picture.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QRgb background = shot.pixel(0, shot.height() - 1);
  long difference = 0;
  for (int y = menu; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      QRgb shown = shot.pixel(x, y);
      if (!place.contains(x, y)) {
        if (shown != background) return false;
        continue;
      }
      QRgb expected = scaled.pixel(x - place.left(), y - place.top());
      difference += std::abs(qRed(shown) - qRed(expected)) +
                    std::abs(qGreen(shown) - qGreen(expected)) +
                    std::abs(qBlue(shown) - qBlue(expected));
    }
  }
  return difference <= tolerance * 3 * place.width() * place.height();
}

// What the screen shows in `rect`, saved in the build folder.
void SaveScreenshot(XSession& x, const ScreenRect& rect, const std::string& name) {
  x.Grab(rect).save(
      QString::fromStdString(std::string(KESTRIX_SCREENSHOT_DIR) + "/" + name + ".png"));
}

// The window with its frame, as a user sees it.
void SaveScreenshot(XSession& x, const TopWindow& window, const std::string& name) {
  SaveScreenshot(x, window.frame, name);
}

std::string Describe(const TopWindow& window) {
  auto text = [](const ScreenRect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) +
           "," + std::to_string(r.y);
  };
  return "client " + text(window.client) + ", frame " + text(window.frame);
}

class ViewerE2ETest : public ::testing::TestWithParam<WindowManager> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(x.Start(GetParam(), &error)) << error;
  }

  std::string Name(const std::string& what) const {
    return "viewer-" + what + "-" + WindowManagerName(GetParam());
  }

  // Starts kestrix on the file and waits for its window with the caption.
  std::optional<TopWindow> Open(const std::string& jpeg, const std::string& caption,
                                const std::string& option = "") {
    std::vector<std::string> arguments = {KESTRIX_VIEWER_PATH, jpeg};
    if (!option.empty()) arguments.insert(arguments.begin() + 1, option);
    viewer = x.Launch(arguments);
    EXPECT_GT(viewer, 0);
    std::optional<TopWindow> window = x.WaitForWindow(caption, START_TIMEOUT);
    if (!window) ADD_FAILURE() << "no window titled \"" << caption << "\"";
    return window;
  }

  // How the window with the caption stands now, for a failure's message: its geometry, or
  // nothing when it is not found.
  std::string Seen(const std::string& caption) {
    std::optional<TopWindow> seen = x.FindWindow(caption);
    return seen ? " (" + Describe(*seen) + ")" : std::string();
  }

  // Waits until the window has settled, maximised or not, showing `picture` in all of its
  // client area with scroll bars of thickness `bar` (0: none); the menu bar's height then.
  std::optional<int> WaitForPicture(const std::string& caption, const QImage& picture, int bar,
                                    bool maximised, TopWindow* settled) {
    std::optional<int> menu;
    std::optional<TopWindow> window = x.WaitForSettled(
        caption,
        [&](const TopWindow& now) {
          if (x.IsMaximised(now.id) != maximised) return false;
          menu = PictureFillsClient(x.Grab(now.client), picture, bar);
          return menu.has_value();
        },
        SETTLE_TIMEOUT);
    if (!window) {
      ADD_FAILURE() << "the window never settled showing the picture" << Seen(caption);
      return std::nullopt;
    }
    *settled = *window;
    return menu;
  }

  void Close(XWindowId window) {
    x.AskToClose(window);
    std::optional<int> status = x.WaitForExit(viewer, EXIT_TIMEOUT);
    ASSERT_TRUE(status.has_value()) << "kestrix did not end after its close button";
    EXPECT_EQ(*status, 0);
  }

  XSession x;
  pid_t viewer = -1;
};

TEST_P(ViewerE2ETest, ShowsASampleThatFitsWholeWithoutScrollBars) {
  QImage picture = DecodedPicture(KESTRIX_SAMPLE_PATH, "sample");
  ASSERT_EQ(picture.size(), QSize(640, 426));
  const std::string caption = "Kestrix 1.1 <sample.jpg 640x426 411>";
  ASSERT_TRUE(Open(KESTRIX_SAMPLE_PATH, caption));
  TopWindow window{};
  std::optional<int> menu = WaitForPicture(caption, picture, 0, false, &window);
  ASSERT_TRUE(menu) << "the picture, with no scroll bar";
  // The client area is exactly the whole picture: the window's width, and all below the menu bar.
  EXPECT_EQ(window.client.width, 640) << Describe(window);
  EXPECT_EQ(window.client.height, *menu + 426) << Describe(window);
  // The whole frame lies on the screen, at the place the window asked for.
  EXPECT_TRUE(window.frame.Within(XSession::SCREEN_WIDTH, XSession::SCREEN_HEIGHT))
      << Describe(window);
  EXPECT_EQ(window.frame.x, 10) << Describe(window);
  EXPECT_EQ(window.frame.y, 10) << Describe(window);
  SaveScreenshot(x, window, Name("sample"));
  Close(window.id);
}

TEST_P(ViewerE2ETest, ShowsTheSampleInTrueColourAsKestrixDecodeWritesIt) {
  QImage picture = DecodedPicture(KESTRIX_SAMPLE_PATH, "sample-true-colour", "--true-colour");
  ASSERT_EQ(picture.size(), QSize(640, 426));
  ASSERT_NE(picture, DecodedPicture(KESTRIX_SAMPLE_PATH, "sample")) << "not a view of its own";
  const std::string caption = "sample.jpg (1/1) 640x426 4:2:0 - Kestrix";
  ASSERT_TRUE(Open(KESTRIX_SAMPLE_PATH, caption, "--true-colour"));
  TopWindow window{};
  std::optional<int> menu = WaitForPicture(caption, picture, 0, false, &window);
  ASSERT_TRUE(menu);
  EXPECT_EQ(window.client.width, 640) << Describe(window);
  EXPECT_EQ(window.client.height, *menu + 426) << Describe(window);
  SaveScreenshot(x, window, Name("true-colour"));
  Close(window.id);
}

TEST_P(ViewerE2ETest, ShowsALargePictureWithScrollBarsMaximisedRestoredAndResized) {
  // 1100 x 900 stays full size, and is larger than the window may take.
  std::string jpeg = JpegOf(1100, 900, "large.jpg");
  QImage picture = DecodedPicture(jpeg, "large");
  ASSERT_EQ(picture.size(), QSize(1100, 900));
  const std::string caption = "Kestrix 1.1 <large.jpg 1100x900 411>";
  std::optional<TopWindow> opened = Open(jpeg, caption);
  ASSERT_TRUE(opened);
  // The frame takes the width limit plus the vertical bar: the client area the limit less the
  // frame's sides.
  int frame_sides = opened->frame.width - opened->client.width;
  int bar = 0;
  std::optional<TopWindow> first = x.WaitForSettled(
      caption,
      [&](const TopWindow& now) {
        frame_sides = now.frame.width - now.client.width;
        bar = now.client.width - (LIMIT_WIDTH - frame_sides);
        return bar > 0 && now.frame.height == LIMIT_HEIGHT + bar;
      },
      SETTLE_TIMEOUT);
  ASSERT_TRUE(first) << "the window never took the screen's limits" << Seen(caption);
  TopWindow fitted{};
  ASSERT_TRUE(WaitForPicture(caption, picture, bar, false, &fitted));
  EXPECT_TRUE(fitted.frame.Within(XSession::SCREEN_WIDTH, XSession::SCREEN_HEIGHT))
      << Describe(fitted);
  SaveScreenshot(x, fitted, Name("large"));
  if (GetParam() == WindowManager::NONE) {
    Close(fitted.id);
    return;
  }

  // Maximised: the window within the screen, the picture over the new client area, and the
  // bars at its right and bottom edges.
  x.SetMaximised(fitted.id, true);
  TopWindow maximised{};
  ASSERT_TRUE(WaitForPicture(caption, picture, bar, true, &maximised)) << "maximised";
  EXPECT_TRUE(maximised.frame.Within(XSession::SCREEN_WIDTH, XSession::SCREEN_HEIGHT))
      << Describe(maximised);
  EXPECT_TRUE(maximised.client.Within(XSession::SCREEN_WIDTH, XSession::SCREEN_HEIGHT))
      << Describe(maximised);
  EXPECT_GT(maximised.client.width, fitted.client.width) << Describe(maximised);
  SaveScreenshot(x, maximised, Name("large-maximised"));

  x.SetMaximised(fitted.id, false);
  TopWindow restored{};
  ASSERT_TRUE(WaitForPicture(caption, picture, bar, false, &restored)) << "restored";
  EXPECT_EQ(restored.client, fitted.client) << Describe(restored);
  EXPECT_TRUE(restored.frame.Within(XSession::SCREEN_WIDTH, XSession::SCREEN_HEIGHT));

  // Sized smaller by the window manager, as by a drag of its corner: the bars follow.
  x.Resize(fitted.id, 600, 400);
  TopWindow resized{};
  ASSERT_TRUE(WaitForPicture(caption, picture, bar, false, &resized)) << "resized";
  EXPECT_EQ(resized.client.width, 600) << Describe(resized);
  EXPECT_EQ(resized.client.height, 400) << Describe(resized);
  Close(resized.id);
}

// Started without a file, the window is 512 x 128 with its frame, which the window manager
// makes known only once it has mapped the window.
TEST_P(ViewerE2ETest, TheFirstWindowIs512By128FrameIncluded) {
  viewer = x.Launch({KESTRIX_VIEWER_PATH});
  ASSERT_GT(viewer, 0);
  std::optional<TopWindow> window = x.WaitForSettled(
      "Kestrix 1.1",
      [](const TopWindow& now) { return now.frame.width == 512 && now.frame.height == 128; },
      SETTLE_TIMEOUT);
  ASSERT_TRUE(window) << "never 512 x 128" << Seen("Kestrix 1.1");
  Close(window->id);
}

TEST_P(ViewerE2ETest, ATinyPictureGetsAWindowWithItsWholeMenuBar) {
  // The menu bar of a window wide enough for it, to compare with.
  const std::string sample_caption = "Kestrix 1.1 <sample.jpg 640x426 411>";
  ASSERT_TRUE(Open(KESTRIX_SAMPLE_PATH, sample_caption));
  QImage sample_picture = DecodedPicture(KESTRIX_SAMPLE_PATH, "sample");
  TopWindow wide{};
  std::optional<int> menu = WaitForPicture(sample_caption, sample_picture, 0, false, &wide);
  ASSERT_TRUE(menu);
  QImage whole_menu = x.Grab({wide.client.x, wide.client.y, wide.client.width, *menu});
  Close(wide.id);

  std::string jpeg = JpegOf(1, 1, "dot.jpg");
  QImage picture = DecodedPicture(jpeg, "dot");
  const std::string caption = "Kestrix 1.1 <dot.jpg 1x1 411>";
  ASSERT_TRUE(Open(jpeg, caption));
  std::optional<TopWindow> window = x.WaitForSettled(
      caption,
      [&](const TopWindow& now) {
        return now.client.height > *menu &&
               x.Grab(now.client).pixel(0, *menu) == picture.pixel(0, 0);
      },
      SETTLE_TIMEOUT);
  ASSERT_TRUE(window) << "the picture never showed";
  QImage shot = x.Grab(window->client);
  SaveScreenshot(x, *window, Name("dot"));
  // As wide as the whole menu bar asks, which shows as in the wide window.
  EXPECT_GE(window->client.width, x.MinimumSize(window->id).first);
  EXPECT_GT(x.MinimumSize(window->id).first, 1);
  ASSERT_LE(window->client.width, whole_menu.width());
  for (int y = 0; y < *menu; ++y) {
    ASSERT_TRUE(RowsEqual(shot, y, whole_menu, y, window->client.width))
        << "menu bar row " << y << " differs from the whole menu bar's";
  }
  // The picture at the top left, the background beside and below it.
  QRgb background = shot.pixel(window->client.width - 1, window->client.height - 1);
  for (int y = *menu; y < window->client.height; ++y)
    for (int x_ = 0; x_ < window->client.width; ++x_)
      if (x_ != 0 || y != *menu) {
        ASSERT_EQ(shot.pixel(x_, y), background) << x_ << ", " << y;
      }
  EXPECT_TRUE(window->frame.Within(XSession::SCREEN_WIDTH, XSession::SCREEN_HEIGHT))
      << Describe(*window);
  Close(window->id);
}

TEST_P(ViewerE2ETest, F11ShowsThePictureAloneOnTheBlackScreenAndEscapeGivesTheWindowBack) {
  QImage picture = DecodedPicture(KESTRIX_SAMPLE_PATH, "sample");
  const std::string caption = "Kestrix 1.1 <sample.jpg 640x426 411>";
  ASSERT_TRUE(Open(KESTRIX_SAMPLE_PATH, caption));
  TopWindow before{};
  ASSERT_TRUE(WaitForPicture(caption, picture, 0, false, &before));

  // The whole screen: the picture in the middle, black all around it, no menu bar or frame.
  x.PressKey(before.id, "F11");
  const ScreenRect screen = {0, 0, XSession::SCREEN_WIDTH, XSession::SCREEN_HEIGHT};
  int left = (screen.width - picture.width()) / 2, top = (screen.height - picture.height()) / 2;
  std::optional<TopWindow> full = x.WaitForSettled(
      caption,
      [&](const TopWindow& now) {
        return now.client == screen &&
               ShowsPictureAt(x.Grab(screen), picture, left, top, qRgb(0, 0, 0));
      },
      SETTLE_TIMEOUT);
  ASSERT_TRUE(full) << "the picture never stood alone on the screen" << Seen(caption);
  if (GetParam() != WindowManager::NONE) {
    EXPECT_TRUE(x.IsFullScreen(full->id));
  }
  SaveScreenshot(x, screen, Name("full-screen"));

  // Escape: the window as it was, with its menu bar and frame in the same place.
  x.PressKey(full->id, "Escape");
  TopWindow after{};
  ASSERT_TRUE(WaitForPicture(caption, picture, 0, false, &after)) << "back in the window";
  EXPECT_EQ(after.client, before.client) << Describe(after);
  EXPECT_EQ(after.frame, before.frame) << Describe(after);
  EXPECT_FALSE(x.IsFullScreen(after.id));
  Close(after.id);
}

// A window manager too busy to answer for a while, here stopped: while the viewer shows its
// window and decodes, and again when F11 asks for full screen. The first picture's fit still
// reckons with the real frame, and full screen is still the window manager's.
using SlowWindowManagerE2ETest = ViewerE2ETest;

TEST_P(SlowWindowManagerE2ETest, TheFirstFitAndFullScreenWaitForItsAnswers) {
  std::string jpeg = JpegOf(1100, 900, "large.jpg");
  QImage picture = DecodedPicture(jpeg, "large");
  const std::string caption = "Kestrix 1.1 <large.jpg 1100x900 411>";
  x.PauseWindowManager();
  viewer = x.Launch({KESTRIX_VIEWER_PATH, jpeg});
  ASSERT_GT(viewer, 0);
  // Until the viewer has decoded the picture without a window manager's answer, or long enough
  // that a viewer which waits for one has made its window and is waiting.
  PollUntil([&] { return x.HasWindowTitled(caption); }, PAUSE_TIMEOUT);
  x.ResumeWindowManager();
  std::optional<TopWindow> first = x.WaitForSettled(
      caption,
      [&](const TopWindow& now) {
        int frame_sides = now.frame.width - now.client.width;
        int bar = now.client.width - (LIMIT_WIDTH - frame_sides);
        return bar > 0 && now.frame.height == LIMIT_HEIGHT + bar;
      },
      SETTLE_TIMEOUT);
  ASSERT_TRUE(first) << "the window never took the screen's limits" << Seen(caption);

  x.PauseWindowManager();
  x.PressKey(first->id, "F11");
  const ScreenRect screen = {0, 0, XSession::SCREEN_WIDTH, XSession::SCREEN_HEIGHT};
  // Until the viewer covers the screen by itself, or long enough that it would have.
  PollUntil(
      [&] {
        std::optional<TopWindow> now = x.FindWindow(caption);
        return now && now->client == screen;
      },
      PAUSE_TIMEOUT);
  x.ResumeWindowManager();
  std::optional<TopWindow> full = x.WaitForSettled(
      caption, [&](const TopWindow& now) { return now.client == screen; }, SETTLE_TIMEOUT);
  ASSERT_TRUE(full) << "the window never took the whole screen" << Seen(caption);
  EXPECT_TRUE(x.IsFullScreen(full->id)) << "the window covers the screen behind the back of the "
                                           "window manager";
  Close(full->id);
}

// Fit and zoom ask the window manager to resize the window, so they run under one.
using FitE2ETest = ViewerE2ETest;

TEST_P(FitE2ETest, FitFollowsTheWindowsSizeAndOneShowsTheExactPixelsAgain) {
  QImage picture = DecodedPicture(KESTRIX_SAMPLE_PATH, "sample-fit", "--true-colour");
  // The caption gives the zoom as it changes.
  const std::string caption = "sample.jpg (1/1) 640x426 4:2:0*";
  ASSERT_TRUE(Open(KESTRIX_SAMPLE_PATH, caption, "--true-colour"));
  TopWindow before{};
  std::optional<int> menu = WaitForPicture(caption, picture, 0, false, &before);
  ASSERT_TRUE(menu);

  // Fitted, then 900 x 400 by the window manager: the picture follows, smaller and centred.
  x.PressKey(before.id, "0");
  x.Resize(before.id, 900, 400);
  int client_height = 400 - *menu;
  double scale = std::min(900.0 / picture.width(), double(client_height) / picture.height());
  QSize size(static_cast<int>(std::lround(picture.width() * scale)),
             static_cast<int>(std::lround(picture.height() * scale)));
  QRect place(QPoint((900 - size.width()) / 2, *menu + (client_height - size.height()) / 2), size);
  std::optional<TopWindow> fitted = x.WaitForSettled(
      caption,
      [&](const TopWindow& now) {
        return now.client.width == 900 && now.client.height == 400 &&
               ShowsScaledPicture(x.Grab(now.client), *menu, picture, place, 2.0);
      },
      SETTLE_TIMEOUT);
  ASSERT_TRUE(fitted) << "the fitted picture never followed the window" << Seen(caption);
  SaveScreenshot(x, *fitted, Name("fit"));

  // Actual size: the decoded pixels themselves again, from the left edge, scrolled down to keep
  // the middle of the picture about the middle of the window.
  x.PressKey(fitted->id, "1");
  int rows = std::min(client_height, picture.height());
  auto shows_rows_from = [&](const QImage& shot, int first) {
    for (int y = 0; y < rows; ++y)
      if (!RowsEqual(shot, *menu + y, picture, first + y, picture.width())) return false;
    return true;
  };
  std::optional<TopWindow> actual = x.WaitForSettled(
      caption,
      [&](const TopWindow& now) {
        QImage shot = x.Grab(now.client);
        for (int first = 1; first + rows <= picture.height(); ++first)
          if (shows_rows_from(shot, first)) return true;
        return false;
      },
      SETTLE_TIMEOUT);
  ASSERT_TRUE(actual) << "the picture never came back to its actual size";
  Close(actual->id);
}

// Zoomed in and back to 100 % by steps, a picture that exactly fills its window is shown whole
// again, with no scroll bar left over it.
TEST_P(FitE2ETest, ZoomingInAndBackLeavesNoScrollBarOverAPictureThatFillsTheWindow) {
  QImage picture = DecodedPicture(KESTRIX_SAMPLE_PATH, "sample-zoom-back", "--true-colour");
  const std::string caption = "sample.jpg (1/1) 640x426 4:2:0 - Kestrix";
  ASSERT_TRUE(Open(KESTRIX_SAMPLE_PATH, caption, "--true-colour"));
  TopWindow before{};
  ASSERT_TRUE(WaitForPicture(caption, picture, 0, false, &before));
  x.PressKey(before.id, "plus");
  ASSERT_TRUE(x.WaitForSettled(
      "sample.jpg (1/1) 640x426 4:2:0 141% - Kestrix", [](const TopWindow&) { return true; },
      SETTLE_TIMEOUT))
      << Seen("*141%*");
  x.PressKey(before.id, "minus");
  TopWindow after{};
  ASSERT_TRUE(WaitForPicture(caption, picture, 0, false, &after))
      << "a scroll bar is left over the picture";
  EXPECT_EQ(after.client.width, before.client.width) << Describe(after);
  EXPECT_EQ(after.client.height, before.client.height) << Describe(after);
  Close(after.id);
}

// What a photo viewer does, under real window managers: the remembered view, the fit of a large
// picture beside a desktop panel, Right and Left through the folder, and the new keys in full
// screen.
using PhotoViewerE2ETest = ViewerE2ETest;

// A folder of the test's own with `names` in it, each a photo of `width` x `height`.
std::vector<std::string> PhotoFolder(const std::string& folder, std::vector<std::string> names,
                                     int width, int height) {
  std::filesystem::create_directories(TestFolder() + "/" + folder);
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(JpegOf(width, height, folder + "/" + name));
  return paths;
}

// The JPEG file with EXIF data of a camera after its SOI: for the information panel.
std::string WithCamera(const std::string& jpeg, const std::string& name) {
  ExifBuilder exif;
  exif.Text(ExifDirectory::FIRST, 0x010F, "FUJIFILM")
      .Text(ExifDirectory::FIRST, 0x0110, "X-T30")
      .Text(ExifDirectory::EXIF, 0x9003, "2024:06:01 18:42:10")
      .Rationals(ExifDirectory::EXIF, 0x829A, {{1, 500}})
      .Rationals(ExifDirectory::EXIF, 0x829D, {{56, 10}})
      .Short(ExifDirectory::EXIF, 0x8827, 160)
      .Rationals(ExifDirectory::EXIF, 0x920A, {{23, 1}})
      .Text(ExifDirectory::EXIF, 0xA434, "XF23mmF2 R WR");
  Bytes bytes = ReadFileBytes(jpeg), segment = exif.Segment();
  Bytes with = {bytes[0],
                bytes[1],
                0xFF,
                0xE1,
                static_cast<uint8_t>((segment.size() + 2) >> 8),
                static_cast<uint8_t>(segment.size() + 2)};
  with.insert(with.end(), segment.begin(), segment.end());
  with.insert(with.end(), bytes.begin() + 2, bytes.end());
  return WriteScratchFile(name, with);
}

TEST_P(PhotoViewerE2ETest, TheRememberedViewOpensAndClassicOverridesItForOneRun) {
  std::string conf = x.Home() + "/.config/kestrix/kestrix.conf";
  std::filesystem::create_directories(x.Home() + "/.config/kestrix");
  std::ofstream(conf) << "[view]\ntrue-colour=yes\n";
  QImage true_colour = DecodedPicture(KESTRIX_SAMPLE_PATH, "sample-remembered", "--true-colour");
  const std::string caption = "sample.jpg (1/1) 640x426 4:2:0 - Kestrix";
  ASSERT_TRUE(Open(KESTRIX_SAMPLE_PATH, caption));
  TopWindow window{};
  ASSERT_TRUE(WaitForPicture(caption, true_colour, 0, false, &window));
  Close(window.id);

  const std::string classic = "Kestrix 1.1 <sample.jpg 640x426 411>";
  ASSERT_TRUE(Open(KESTRIX_SAMPLE_PATH, classic, "--classic"));
  TopWindow classic_window{};
  ASSERT_TRUE(WaitForPicture(classic, DecodedPicture(KESTRIX_SAMPLE_PATH, "sample"), 0, false,
                             &classic_window));
  Close(classic_window.id);
  std::ifstream in(conf);
  std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(contents, "[view]\ntrue-colour=yes\n") << "a run's own view is not remembered";
}

TEST_P(PhotoViewerE2ETest, ALargePictureIsFittedIntoTheWorkAreaBesideAPanel) {
  constexpr int PANEL = 40;
  ASSERT_TRUE(x.AddPanel(PANEL)) << "the window manager never took the panel";
  ASSERT_TRUE(PollUntil([&] { return x.WorkArea().y == PANEL; }, SETTLE_TIMEOUT))
      << "the window manager never made room for the panel";
  // The sample picture enlarged, with a camera's details.
  std::string large = EnlargedSample("sample-large");
  ASSERT_FALSE(large.empty());
  std::string jpeg = WithCamera(large, "fit-camera.jpg");
  const std::string caption = "fit-camera.jpg*";
  ASSERT_TRUE(Open(jpeg, caption, "--true-colour"));
  ScreenRect area = x.WorkArea();
  std::optional<TopWindow> fitted = x.WaitForSettled(
      caption,
      [&](const TopWindow& now) {
        // Fitted into the work area less 48 pixels each way, below the panel.
        return now.frame.y >= area.y && now.frame.y + now.frame.height <= area.y + area.height &&
               now.frame.height >= area.height - 48 - 2 && now.frame.height <= area.height - 48 &&
               now.title.find('%') != std::string::npos;
      },
      SETTLE_TIMEOUT);
  ASSERT_TRUE(fitted) << "the picture was never fitted into the work area" << Seen(caption);
  EXPECT_EQ(fitted->frame.y, area.y + 10) << Describe(*fitted);
  EXPECT_TRUE(fitted->frame.Within(XSession::SCREEN_WIDTH, XSession::SCREEN_HEIGHT));
  // No scroll bars: the picture, scaled, fills the client area below the menu bar across.
  QImage shot = x.Grab(fitted->client);
  QRgb background = shot.pixel(shot.width() - 1, shot.height() - 1);
  EXPECT_NE(shot.pixel(2, shot.height() / 2), background);
  EXPECT_NE(shot.pixel(shot.width() - 3, shot.height() / 2), background);
  // The information panel over it: the screenshot of the README.
  x.PressKey(fitted->id, "i");
  std::optional<TopWindow> informed = x.WaitForSettled(
      caption,
      [&](const TopWindow& now) {
        QImage now_shot = x.Grab(now.client);
        return now_shot.pixel(60, 60) != shot.pixel(60, 60);
      },
      SETTLE_TIMEOUT);
  ASSERT_TRUE(informed) << "the information panel never showed";
  SaveScreenshot(x, *informed, Name("information"));
  Close(informed->id);
}

TEST_P(PhotoViewerE2ETest, RightAndLeftBrowseAndTheNewKeysWorkInFullScreen) {
  std::vector<std::string> photos = PhotoFolder("browse-e2e", {"a.jpg", "b.jpg"}, 300, 200);
  QImage b = DecodedPicture(photos[1], "browse-b", "--true-colour");
  ASSERT_TRUE(Open(photos[0], "a.jpg (1/2)*", "--true-colour"));
  std::optional<TopWindow> first = x.WaitForWindow("a.jpg (1/2)*", START_TIMEOUT);
  ASSERT_TRUE(first);
  x.PressKey(first->id, "Right");
  const std::string second = "b.jpg (2/2) 300x200 4:2:0 - Kestrix";
  TopWindow shown{};
  ASSERT_TRUE(WaitForPicture(second, b, 0, false, &shown)) << "Right never showed b.jpg";

  // Full screen, turned a quarter clockwise: 200 x 300 in the middle of the black screen.
  x.PressKey(shown.id, "F11");
  const ScreenRect screen = {0, 0, XSession::SCREEN_WIDTH, XSession::SCREEN_HEIGHT};
  ASSERT_TRUE(x.WaitForSettled(
      "b.jpg (2/2)*", [&](const TopWindow& now) { return now.client == screen; }, SETTLE_TIMEOUT))
      << "never full screen";
  // Fitted, it fills the screen; at its actual size, then turned.
  x.PressKey(shown.id, "1");
  ASSERT_TRUE(x.WaitForWindow(second, SETTLE_TIMEOUT)) << "never at its actual size";
  x.PressKey(shown.id, "r");
  QImage turned = b.transformed(QTransform().rotate(90));
  std::optional<TopWindow> full = x.WaitForSettled(
      "b.jpg (2/2) 200x300*",
      [&](const TopWindow& now) {
        return now.client == screen &&
               ShowsPictureAt(x.Grab(screen), turned, (screen.width - 200) / 2,
                              (screen.height - 300) / 2, qRgb(0, 0, 0));
      },
      SETTLE_TIMEOUT);
  ASSERT_TRUE(full) << "the turned picture never stood in the middle of the screen"
                    << Seen("b.jpg*");
  // Left: the previous picture, still in full screen.
  x.PressKey(full->id, "Left");
  ASSERT_TRUE(x.WaitForSettled(
      "a.jpg (1/2)*", [&](const TopWindow& now) { return now.client == screen; }, SETTLE_TIMEOUT))
      << "Left never showed a.jpg in full screen" << Seen("a.jpg*");
  x.PressKey(full->id, "Escape");
  std::optional<TopWindow> back = x.WaitForSettled(
      "a.jpg (1/2)*", [&](const TopWindow& now) { return now.client.width == 300; },
      SETTLE_TIMEOUT);
  ASSERT_TRUE(back) << "Escape never gave the window back" << Seen("a.jpg*");
  Close(back->id);
}

// The longest wait of the run, for the record: how long the window manager and the viewer took
// to answer at most.
class WaitReport : public ::testing::Environment {
 public:
  void TearDown() override {
    std::printf("the longest wait for the real window: %lld ms\n",
                static_cast<long long>(LongestWait().count()));
  }
};
::testing::Environment* const wait_report = ::testing::AddGlobalTestEnvironment(new WaitReport);

// A desktop scaled to 150 % or 200 % (QT_SCALE_FACTOR, as the desktop's own setting gives Qt):
// a picture keeps one picture pixel to one screen pixel, its window fits it in screen pixels,
// and the menus grow with the scale.
using ScaledDesktopE2ETest = ViewerE2ETest;

// The menu bar's height when the client window shows the whole picture one to one at its left
// below the menu bar, with at most `slack` columns and rows of background right of it and below
// it (where the scale cannot size the window to the pixel).
std::optional<int> ShowsWholePictureBelowMenu(const QImage& shot, const QImage& picture,
                                              int slack) {
  int width = picture.width();
  if (shot.width() < width || shot.width() > width + slack) return std::nullopt;
  for (int top = 1; top + picture.height() <= shot.height(); ++top) {
    if (!RowsEqual(shot, top, picture, 0, width)) continue;
    if (shot.height() - top - picture.height() > slack) return std::nullopt;
    for (int y = 1; y < picture.height(); ++y)
      if (!RowsEqual(shot, top + y, picture, y, width)) return std::nullopt;
    return top;
  }
  return std::nullopt;
}

TEST_P(ScaledDesktopE2ETest, ThePictureKeepsItsPixelsAndTheMenusFollowTheScale) {
  QImage picture = DecodedPicture(KESTRIX_SAMPLE_PATH, "sample-scaled");
  const std::string caption = "Kestrix 1.1 <sample.jpg 640x426 411>";
  std::map<std::string, int> menus;
  for (const char* scale : {"1", "1.5", "2"}) {
    SCOPED_TRACE(std::string("scale ") + scale);
    viewer = x.Launch({KESTRIX_VIEWER_PATH, KESTRIX_SAMPLE_PATH}, {{"QT_SCALE_FACTOR", scale}});
    ASSERT_TRUE(x.WaitForWindow(caption, START_TIMEOUT));
    std::optional<int> menu;
    std::optional<TopWindow> shown = x.WaitForSettled(
        caption,
        [&](const TopWindow& now) {
          menu = ShowsWholePictureBelowMenu(x.Grab(now.client), picture, 1);
          return menu.has_value();
        },
        SETTLE_TIMEOUT);
    if (!shown)
      if (std::optional<TopWindow> seen = x.FindWindow(caption))
        SaveScreenshot(x, *seen, Name(std::string("scale-") + scale + "-unexpected"));
    ASSERT_TRUE(shown) << "the picture was never shown one to one, whole" << Seen(caption);
    EXPECT_TRUE(shown->frame.Within(XSession::SCREEN_WIDTH, XSession::SCREEN_HEIGHT))
        << Describe(*shown);
    menus[scale] = *menu;
    SaveScreenshot(x, *shown, Name(std::string("scale-") + scale));
    Close(shown->id);
  }
  EXPECT_NEAR(menus["1.5"], 1.5 * menus["1"], 2);
  EXPECT_NEAR(menus["2"], 2 * menus["1"], 2);
}

// At a fractional scale, full screen and back gives the window its size for the picture again
// (its logical size, scaled back, is not taken for a pixel more), at its place: (10, 10) from the
// work area's corner, as near as the scale's steps of 1.5 pixels allow.
TEST_P(ScaledDesktopE2ETest, FullScreenAndBackGivesTheWindowItsSizeAndPlaceAgain) {
  const std::string caption = "Kestrix 1.1 <sample.jpg 640x426 411>";
  viewer = x.Launch({KESTRIX_VIEWER_PATH, KESTRIX_SAMPLE_PATH}, {{"QT_SCALE_FACTOR", "1.5"}});
  auto settled = [&](bool full_screen) {
    return x.WaitForSettled(
        caption, [&](const TopWindow& now) { return x.IsFullScreen(now.id) == full_screen; },
        SETTLE_TIMEOUT);
  };
  std::optional<TopWindow> before = settled(false);
  ASSERT_TRUE(before) << Seen(caption);
  EXPECT_NEAR(before->client.width, 640, 1) << Describe(*before);
  x.PressKey(before->id, "F11");
  ASSERT_TRUE(settled(true)) << Seen(caption);
  x.PressKey(before->id, "Escape");
  std::optional<TopWindow> after = settled(false);
  ASSERT_TRUE(after) << Seen(caption);
  EXPECT_EQ(after->client.width, before->client.width) << Describe(*after);
  EXPECT_EQ(after->client.height, before->client.height) << Describe(*after);
  ScreenRect area = x.WorkArea();
  EXPECT_NEAR(after->frame.x - area.x, 10, 2) << Describe(*after);
  EXPECT_NEAR(after->frame.y - area.y, 10, 2) << Describe(*after);
  Close(after->id);
}

TEST_P(ScaledDesktopE2ETest, TrueColourFitsALargePictureInScreenPixels) {
  std::string large = EnlargedSample("scaled-large");
  ASSERT_FALSE(large.empty());
  const std::string caption = "scaled-large.jpg*";
  std::map<std::string, ScreenRect> frames;
  for (const char* scale : {"1", "1.5", "2"}) {
    SCOPED_TRACE(std::string("scale ") + scale);
    viewer = x.Launch({KESTRIX_VIEWER_PATH, "--true-colour", large}, {{"QT_SCALE_FACTOR", scale}});
    // Fitted and drawn across the client area, with no scroll bar or background beside it: the
    // middle row (through the sample's green hills) is in colour at both ends, where the window's
    // background, a scroll bar or a surface not yet drawn would be grey or black.
    auto coloured = [](QRgb pixel) {
      return std::abs(qRed(pixel) - qGreen(pixel)) + std::abs(qGreen(pixel) - qBlue(pixel)) > 16;
    };
    std::optional<TopWindow> fitted = x.WaitForSettled(
        caption,
        [&](const TopWindow& now) {
          QImage shot = x.Grab(now.client);
          int middle = shot.height() / 2 + 20;
          return now.title.find('%') != std::string::npos && coloured(shot.pixel(2, middle)) &&
                 coloured(shot.pixel(shot.width() - 3, middle));
        },
        SETTLE_TIMEOUT);
    ASSERT_TRUE(fitted) << "the picture was never fitted across the window" << Seen(caption);
    EXPECT_TRUE(fitted->frame.Within(XSession::SCREEN_WIDTH, XSession::SCREEN_HEIGHT))
        << Describe(*fitted);
    frames[scale] = fitted->frame;
    Close(fitted->id);
  }
  // Fitted across the same screen pixels whatever the scale (to the pixel that a fractional scale
  // can size a window to); only the menu bar grows.
  for (const char* scale : {"1.5", "2"})
    EXPECT_NEAR(frames[scale].width, frames["1"].width, 1) << "scale " << scale;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ScaledDesktopE2ETest,
                         ::testing::Values(WindowManager::OPENBOX, WindowManager::XFWM4),
                         [](const auto& info) {
                           return std::string(WindowManagerName(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(WindowManagers, PhotoViewerE2ETest,
                         ::testing::Values(WindowManager::OPENBOX, WindowManager::XFWM4),
                         [](const auto& info) {
                           return std::string(WindowManagerName(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(WindowManagers, SlowWindowManagerE2ETest,
                         ::testing::Values(WindowManager::OPENBOX, WindowManager::XFWM4),
                         [](const auto& info) {
                           return std::string(WindowManagerName(info.param));
                         });
INSTANTIATE_TEST_SUITE_P(WindowManagers, FitE2ETest,
                         ::testing::Values(WindowManager::OPENBOX, WindowManager::XFWM4),
                         [](const auto& info) {
                           return std::string(WindowManagerName(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(WindowManagers, ViewerE2ETest,
                         ::testing::Values(WindowManager::NONE, WindowManager::OPENBOX,
                                           WindowManager::XFWM4),
                         [](const auto& info) {
                           return std::string(WindowManagerName(info.param));
                         });

// A modal box or dialog up when the main window's close button is pressed, and then when the
// program is told to end: the close is refused while the box is up, as the window is disabled
// then; the end ends the box as by its Cancel, closes the window and ends the program well (a
// box that was a child of the window destroyed under its own modal loop once crashed it).
class ModalE2ETest : public ViewerE2ETest {};

enum class Modal { OPEN_DIALOG, MESSAGE_BOX, CHOICE_BOX };

TEST_P(ModalE2ETest, ClosingTheWindowOrEndingTheProgramDuringABoxEndsItWell) {
  Picture picture = GeneratePicture(64, 48, 3);
  const std::string baseline = EncodeWithCjpeg(picture, "", "modal-baseline.jpg");
  const std::string progressive = EncodeWithCjpeg(picture, "-progressive", "modal-progressive.jpg");
  const std::string garbage = TestFolder() + "/modal-garbage.jpg";
  std::ofstream(garbage) << "no picture here";
  struct Case {
    Modal modal;
    const char* name;
    std::string file;  // the 1.1 view shows it, or fails on it with the box
  };
  const Case cases[] = {
      {Modal::OPEN_DIALOG, "the Open dialog", baseline},
      {Modal::MESSAGE_BOX, "a decode's message box", garbage},
      {Modal::CHOICE_BOX, "the box that offers true colour", progressive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer = x.Launch({KESTRIX_VIEWER_PATH, "--classic", c.file});
    ASSERT_GT(viewer, 0);
    std::optional<TopWindow> main = x.WaitForWindow("Kestrix 1.1*", START_TIMEOUT);
    ASSERT_TRUE(main);
    if (c.modal == Modal::OPEN_DIALOG) {
      ASSERT_TRUE(x.WaitForWindow("Kestrix 1.1 <*", START_TIMEOUT));
      x.PressKey(main->id, "o", true);
    }
    ASSERT_TRUE(PollUntil([&] { return x.TopLevelWindows().size() >= 2; }, START_TIMEOUT))
        << "the box never came";
    x.AskToClose(main->id);
    kill(viewer, SIGTERM);
    std::optional<int> status = x.WaitForExit(viewer, EXIT_TIMEOUT);
    ASSERT_TRUE(status.has_value()) << "kestrix did not end";
    EXPECT_EQ(*status, 0);
  }
}

// The box that offers true colour closes on Escape and on its close button, as on OK, and the
// window goes on.
TEST_P(ModalE2ETest, TheBoxThatOffersTrueColourClosesOnEscapeAndItsCloseButton) {
  const std::string progressive =
      EncodeWithCjpeg(GeneratePicture(64, 48, 3), "-progressive", "offer-progressive.jpg");
  for (bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "the close button");
    viewer = x.Launch({KESTRIX_VIEWER_PATH, "--classic", progressive});
    ASSERT_GT(viewer, 0);
    std::optional<TopWindow> main = x.WaitForWindow("Kestrix 1.1*", START_TIMEOUT);
    ASSERT_TRUE(main);
    std::optional<TopWindow> box;
    ASSERT_TRUE(PollUntil(
        [&] {
          for (const TopWindow& window : x.TopLevelWindows())
            if (window.id != main->id) box = window;
          return box.has_value();
        },
        START_TIMEOUT))
        << "the box never came";
    if (escape)
      x.PressKey(box->id, "Escape");
    else
      x.AskToClose(box->id);
    EXPECT_TRUE(PollUntil([&] { return x.TopLevelWindows().size() == 1; }, SETTLE_TIMEOUT))
        << "the box stayed";
    Close(main->id);
  }
}

// Under a window manager a message box cannot be maximised, and can be minimised only where the
// window manager keeps that for every dialog whatever its hints ask (openbox): the box asks for
// its close button alone.
using BoxFrameE2ETest = ViewerE2ETest;

TEST_P(BoxFrameE2ETest, AMessageBoxAsksForItsCloseButtonAlone) {
  const std::string garbage = TestFolder() + "/box-frame-garbage.jpg";
  std::ofstream(garbage) << "no picture here";
  viewer = x.Launch({KESTRIX_VIEWER_PATH, "--classic", garbage});
  ASSERT_GT(viewer, 0);
  // The window manager tells the actions as it maps the box, and again once it has read the
  // box's hints: the settled list is the one that counts.
  std::vector<std::string> actions;
  auto allowed = [&](const char* action) {
    return std::count(actions.begin(), actions.end(), action) != 0;
  };
  auto as_asked = [&] {
    bool minimise_refused =
        GetParam() == WindowManager::OPENBOX || !allowed("_NET_WM_ACTION_MINIMIZE");
    return allowed("_NET_WM_ACTION_CLOSE") && !allowed("_NET_WM_ACTION_MAXIMIZE_HORZ") &&
           !allowed("_NET_WM_ACTION_MAXIMIZE_VERT") && !allowed("_NET_WM_ACTION_RESIZE") &&
           minimise_refused;
  };
  bool settled = PollUntil(
      [&] {
        for (const TopWindow& window : x.WindowsTitled("Kestrix 1.1"))
          if (x.IsModal(window.id)) actions = x.AllowedActions(window.id);
        return as_asked();
      },
      START_TIMEOUT);
  std::string listed;
  for (const std::string& action : actions) listed += action + " ";
  EXPECT_TRUE(settled) << "the box's frame allows more than its close (or never came): " << listed;
  kill(viewer, SIGTERM);
  std::optional<int> status = x.WaitForExit(viewer, EXIT_TIMEOUT);
  ASSERT_TRUE(status.has_value()) << "kestrix did not end";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, BoxFrameE2ETest,
                         ::testing::Values(WindowManager::OPENBOX, WindowManager::XFWM4),
                         [](const auto& info) {
                           return std::string(WindowManagerName(info.param));
                         });

// Ctrl+C puts the picture shown on the desktop's clipboard: as a BMP file (the shown block, as
// kestrix-decode writes it), as a PNG of the same pixels once it is encoded, and the file's path
// as text, each given when a paste asks for it; in either view.
TEST_P(ModalE2ETest, ACopyGivesThePictureAndItsPathWhenAPasteAsks) {
  const std::string jpeg = EncodeWithCjpeg(GeneratePicture(64, 48, 3), "", "copied.jpg");
  for (const char* view : {"--classic", "--true-colour"}) {
    SCOPED_TRACE(view);
    std::string bmp = TestFolder() + "/copied" + view + ".bmp";
    ASSERT_EQ(RunCommand(std::string("'") + KESTRIX_DECODE_PATH + "' " +
                         (std::string(view) == "--true-colour" ? "--true-colour " : "") + "'" +
                         jpeg + "' '" + bmp + "'"),
              0);
    std::ifstream in(bmp, std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    viewer = x.Launch({KESTRIX_VIEWER_PATH, view, jpeg});
    std::optional<TopWindow> main = x.WaitForWindow(
        std::string(view) == "--classic" ? "Kestrix 1.1 <copied.jpg*" : "copied.jpg*",
        START_TIMEOUT);
    ASSERT_TRUE(main);
    x.PressKey(main->id, "c", true);
    std::string targets;
    EXPECT_TRUE(PollUntil(
        [&] {
          targets = x.Clipboard("TARGETS", std::chrono::seconds(2)).value_or("");
          return targets.find("image/png\n") != std::string::npos;
        },
        SETTLE_TIMEOUT))
        << targets;
    std::optional<std::string> given = x.Clipboard("image/bmp", SETTLE_TIMEOUT);
    ASSERT_TRUE(given);
    EXPECT_TRUE(*given == expected) << "the BMP is not kestrix-decode's";
    std::optional<std::string> png = x.Clipboard("image/png", SETTLE_TIMEOUT);
    ASSERT_TRUE(png);
    QImage from_png = QImage::fromData(reinterpret_cast<const uchar*>(png->data()),
                                       static_cast<int>(png->size()), "PNG");
    QImage from_bmp = QImage::fromData(reinterpret_cast<const uchar*>(expected.data()),
                                       static_cast<int>(expected.size()), "BMP");
    EXPECT_EQ(from_png.convertToFormat(QImage::Format_RGB32),
              from_bmp.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(x.Clipboard("UTF8_STRING", SETTLE_TIMEOUT).value_or(""), jpeg);
    Close(main->id);
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ModalE2ETest, ::testing::Values(WindowManager::NONE),
                         [](const auto& info) {
                           return std::string(WindowManagerName(info.param));
                         });

// A tiling window manager on X11 (i3): the window takes its tile, whatever size it asked for,
// and paints the whole of its client area, the part beyond the picture too, also after a window
// that stood above it goes; the picture, next and previous, and full screen and back work there.
class TilingE2ETest : public ViewerE2ETest {};

TEST_P(TilingE2ETest, TheWindowTakesItsTileAndPaintsAllOfIt) {
  // The sample and a small picture beside it in a folder.
  std::string folder = TestFolder() + "/tiling";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(KESTRIX_SAMPLE_PATH, folder + "/a.jpg",
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(RunCommand("cp '" + EncodeWithCjpeg(GeneratePicture(64, 48, 3), "", "tiling-b.jpg") +
                       "' '" + folder + "/b.jpg'"),
            0);
  const std::string caption = "Kestrix 1.1 <a.jpg 640x426 411>";
  ASSERT_TRUE(Open(folder + "/a.jpg", caption));
  std::optional<TopWindow> window = x.WaitForSettled(
      caption, [](const TopWindow& now) { return now.client.width > 900; }, SETTLE_TIMEOUT);
  ASSERT_TRUE(window) << "the window never took its tile" << Seen(caption);
  // Beyond the picture's right edge, below its bottom, the window's background.
  ScreenRect beside{window->client.x + 700, window->client.y + 40, 200, window->client.height - 80};
  auto painted = [&](const ScreenRect& area_on_screen) {
    QImage area = x.Grab(area_on_screen);
    QRgb first = area.pixel(0, 0);
    for (int y = 0; y < area.height(); y += 7)
      for (int x_ = 0; x_ < area.width(); x_ += 7)
        if (area.pixel(x_, y) != first) return false;
    return qGray(first) > 128;
  };
  EXPECT_TRUE(PollUntil([&] { return painted(beside); }, SETTLE_TIMEOUT))
      << "the part beyond the picture is not painted";
  // A window above that part, which then goes.
  XWindowId above = x.ShowBlackDialog(beside);
  EXPECT_TRUE(PollUntil([&] { return qGray(x.Grab(beside).pixel(100, 100)) < 16; }, SETTLE_TIMEOUT))
      << "the black window never showed";
  x.DestroyWindow(above);
  EXPECT_TRUE(PollUntil([&] { return !x.HasWindowTitled("black dialog"); }, SETTLE_TIMEOUT))
      << "the black window stayed";
  EXPECT_TRUE(PollUntil([&] { return painted(beside); }, SETTLE_TIMEOUT))
      << "what the window above left stays";
  SaveScreenshot(x, *window, Name("tile"));
  // The next picture, smaller: where the sample stood is background now; and back.
  x.PressKey(window->id, "space");
  ASSERT_TRUE(x.WaitForWindow("Kestrix 1.1 <b.jpg 64x48 411>", SETTLE_TIMEOUT));
  ScreenRect where_a_was{window->client.x + 100, window->client.y + 100, 400, 200};
  EXPECT_TRUE(PollUntil([&] { return painted(where_a_was); }, SETTLE_TIMEOUT))
      << "the earlier picture stays beside the smaller one";
  x.PressKey(window->id, "BackSpace");
  EXPECT_TRUE(x.WaitForWindow(caption, SETTLE_TIMEOUT));
  // Full screen and back.
  x.PressKey(window->id, "F11");
  EXPECT_TRUE(PollUntil([&] { return x.IsFullScreen(window->id); }, SETTLE_TIMEOUT));
  x.PressKey(window->id, "Escape");
  EXPECT_TRUE(PollUntil([&] { return !x.IsFullScreen(window->id); }, SETTLE_TIMEOUT));
  std::optional<TopWindow> back = x.WaitForSettled(
      caption, [](const TopWindow& now) { return now.client.width > 900; }, SETTLE_TIMEOUT);
  EXPECT_TRUE(back) << "the tile is not the window's again" << Seen(caption);
  Close(window->id);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, TilingE2ETest, ::testing::Values(WindowManager::I3),
                         [](const auto& info) {
                           return std::string(WindowManagerName(info.param));
                         });

TEST(ViewerCommandLine, HelpAndVersionNeedNoDisplay) {
  std::string output;
  std::string viewer = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '") +
                       KESTRIX_VIEWER_PATH + "'";
  EXPECT_EQ(RunCommand(viewer + " --version", &output), 0);
  EXPECT_EQ(output, "kestrix (Kestrix) " KESTRIX_VERSION "\n");
  EXPECT_EQ(RunCommand(viewer + " --help", &output), 0);
  EXPECT_EQ(output.rfind("usage: kestrix [--true-colour | --classic] [FILE.jpg... | FOLDER]\n", 0),
            0u)
      << output;
  EXPECT_NE(RunCommand(viewer + " sample.jpg 2>/dev/null"), 0) << "no display, no window";
}

}  // namespace
