// SPDX-License-Identifier: MIT
// The real kestrix as a Wayland client of weston, checked from weston's screen: the sample shown
// exactly, full screen and back, a large picture fitted in true colour and then maximised, the
// About box and a message box opened and closed, and Ctrl+Q ending the program. Under Wayland the
// compositor places the windows (weston's desktop shell chooses where), so the tests find the
// picture where it is shown. Screenshots are left in the build folder.
#include <gtest/gtest.h>

#include <QImage>

#include "tests/shell/screen_pictures.h"
#include "tests/shell/wayland_session.h"
#include "tests/support/bmp_image.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/scratch_files.h"

namespace {

using namespace std::chrono_literals;

constexpr auto SHOW_TIMEOUT = 30s;
constexpr auto EXIT_TIMEOUT = 15s;
constexpr int W = WaylandSession::SCREEN_WIDTH, H = WaylandSession::SCREEN_HEIGHT;

void SaveScreenshot(const QImage& shot, const std::string& name) {
  shot.save(QString::fromStdString(std::string(KESTRIX_SCREENSHOT_DIR) + "/viewer-wayland-" + name +
                                   ".png"));
}

// The part of weston's screen where the windows are: below its panel, whose clock changes, and
// above the bottom rows, where the pointer is kept.
constexpr int PANEL = 40, POINTER = 32;
QImage WindowsPart(const QImage& shot) {
  return shot.copy(0, PANEL, shot.width(), shot.height() - PANEL - POINTER);
}

// The bounding box of the pixels near `colour` (a flat colour survives JPEG only nearly).
QRect AreaOfColour(const QImage& shot, QRgb colour) {
  QRect box;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      QRgb pixel = shot.pixel(x, y);
      if (std::abs(qRed(pixel) - qRed(colour)) + std::abs(qGreen(pixel) - qGreen(colour)) +
              std::abs(qBlue(pixel) - qBlue(colour)) <
          24)
        box |= QRect(x, y, 1, 1);
    }
  return box;
}

// Whether the window whose picture stands at `at` (`width` across) looks active: its title,
// above the menu bar, is drawn in black, where an inactive window's is grey. A box that takes the
// focus from the window shows so on any place of the screen that the compositor gives it.
bool LooksActive(const QImage& shot, QPoint at, int width) {
  int dark = 0;
  for (int y = std::max(at.y() - 60, 0); y < at.y() - 22; ++y)
    for (int x = at.x(); x < at.x() + width; ++x) {
      QRgb pixel = shot.pixel(x, y);
      dark += std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 60;
    }
  return dark > 20;
}

// The window active again, showing the picture where it was.
bool BackInTheWindow(const QImage& shot, const QImage& picture, QPoint at) {
  return FindPicture(shot, picture) == at && LooksActive(shot, at, picture.width());
}

class WaylandE2ETest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(wayland.Start(&error)) << error;
  }

  // Starts kestrix with the arguments, the pointer out of the way of what it shows.
  void Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {KESTRIX_VIEWER_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    viewer = wayland.Launch(command);
    ASSERT_GT(viewer, 0);
    wayland.MovePointerAway();
  }

  // Polls weston's screen until `shows` holds for it in two polls in a row that see the same
  // windows (a window still being drawn or focused is not settled); the screen then, or a null
  // image.
  QImage WaitForScreen(const std::function<bool(const QImage&)>& shows) {
    QImage shot, last;
    bool shown = PollUntil(
        [&] {
          shot = wayland.Screen();
          bool holds = shows(shot);
          bool settled = holds && !last.isNull() && WindowsPart(shot) == WindowsPart(last);
          last = holds ? shot : QImage();
          return settled;
        },
        SHOW_TIMEOUT);
    if (!shown) SaveScreenshot(shot, "unexpected");
    return shown ? shot : QImage();
  }

  // Where the whole picture is shown exactly, in the window that has the focus.
  std::optional<QPoint> WaitForPictureInActiveWindow(const QImage& picture) {
    std::optional<QPoint> at;
    QImage shot = WaitForScreen([&](const QImage& now) {
      at = FindPicture(now, picture);
      return at && LooksActive(now, *at, picture.width());
    });
    return shot.isNull() ? std::nullopt : at;
  }

  // Ctrl+Q: the program ends, and well.
  void Quit() {
    wayland.PressKeys({"Control_L", "q"});
    std::optional<int> status = wayland.WaitForExit(viewer, EXIT_TIMEOUT);
    if (!status) SaveScreenshot(wayland.Screen(), "not-quit");
    ASSERT_TRUE(status.has_value()) << "kestrix did not end after Ctrl+Q";
    EXPECT_EQ(*status, 0);
  }

  WaylandSession wayland;
  pid_t viewer = -1;
};

TEST_F(WaylandE2ETest, ShowsTheSampleExactlyThenFullScreenAndBack) {
  QImage picture = DecodedPicture(KESTRIX_SAMPLE_PATH, "wayland-sample");
  ASSERT_EQ(picture.size(), QSize(640, 426));
  Start({KESTRIX_SAMPLE_PATH});
  std::optional<QPoint> at;
  QImage shot = WaitForScreen([&](const QImage& now) {
    at = FindPicture(now, picture);
    return at.has_value();
  });
  ASSERT_FALSE(shot.isNull()) << "the picture was never shown exactly";
  SaveScreenshot(shot, "sample");

  // F11: the picture alone in the middle of the black screen, then Escape gives the window back.
  wayland.PressKeys({"F11"});
  int left = (W - picture.width()) / 2, top = (H - picture.height()) / 2 - PANEL;
  ASSERT_FALSE(WaitForScreen([&](const QImage& now) {
                 return ShowsPictureAt(WindowsPart(now), picture, left, top, qRgb(0, 0, 0));
               }).isNull())
      << "the picture never stood alone on the screen";
  wayland.PressKeys({"Escape"});
  ASSERT_FALSE(WaitForScreen([&](const QImage& now) {
                 std::optional<QPoint> back = FindPicture(now, picture);
                 return back && now.pixel(0, H - 1) != qRgb(0, 0, 0);
               }).isNull())
      << "the window never came back";
  Quit();
}

TEST_F(WaylandE2ETest, FitsALargePictureInTrueColourAndFollowsAMaximise) {
  // A flat colour of its own, so that the picture's place shows on any desktop.
  QImage flat(1920, 1278, QImage::Format_RGB32);
  flat.fill(qRgb(200, 30, 40));
  std::string ppm = TestFolder() + "/wayland-large.ppm", jpeg = TestFolder() + "/wayland-large.jpg";
  ASSERT_TRUE(flat.save(QString::fromStdString(ppm), "PPM"));
  ASSERT_EQ(RunCommand("cjpeg -quality 90 '" + ppm + "' > '" + jpeg + "'"), 0);
  Start({"--true-colour", jpeg});
  // Fitted: the whole picture on the screen, in its own proportions, nearly the screen's width.
  QRect fitted;
  QImage shot = WaitForScreen([&](const QImage& now) {
    fitted = AreaOfColour(now, flat.pixel(0, 0));
    return fitted.width() > W / 2 && fitted.left() > 0 && fitted.right() < W - 1 &&
           fitted.bottom() < H - 1 &&
           std::abs(double(fitted.width()) / fitted.height() - 1920.0 / 1278) < 0.02;
  });
  ASSERT_FALSE(shot.isNull()) << "the picture was never fitted on the screen (" << fitted.width()
                              << "x" << fitted.height() << ")";
  SaveScreenshot(shot, "fit");

  // Maximised by the compositor (its key, Super+Shift+M): the picture fitted into the larger
  // window.
  wayland.PressKeys({"Super_L", "Shift_L", "m"});
  QRect maximised;
  ASSERT_FALSE(WaitForScreen([&](const QImage& now) {
                 maximised = AreaOfColour(now, flat.pixel(0, 0));
                 return maximised.width() > fitted.width() + 16 &&
                        std::abs(double(maximised.width()) / maximised.height() - 1920.0 / 1278) <
                            0.02;
               }).isNull())
      << "the picture never followed the maximised window (" << maximised.width() << "x"
      << maximised.height() << ")";
  Quit();
}

TEST_F(WaylandE2ETest, TheAboutBoxOpensAndClosesAndTheNextKeyIsTheWindows) {
  QImage picture = DecodedPicture(KESTRIX_SAMPLE_PATH, "wayland-about");
  Start({KESTRIX_SAMPLE_PATH});
  std::optional<QPoint> at = WaitForPictureInActiveWindow(picture);
  ASSERT_TRUE(at) << "the picture was never shown exactly in an active window";

  // Help > About Kestrix... from the keyboard: the box takes the focus; its OK gives it back.
  wayland.PressKeys({"Alt_L", "h"});
  wayland.PressKeys({"a"});
  QImage about =
      WaitForScreen([&](const QImage& now) { return !LooksActive(now, *at, picture.width()); });
  ASSERT_FALSE(about.isNull()) << "the About box never showed";
  SaveScreenshot(about, "about");
  wayland.PressKeys({"Return"});
  ASSERT_FALSE(
      WaitForScreen([&](const QImage& now) { return BackInTheWindow(now, picture, *at); }).isNull())
      << "the About box never closed";
  Quit();
}

TEST_F(WaylandE2ETest, AMessageBoxOpensAndClosesLeavingTheWindow) {
  // The sample, then Redraw once the file is no JPEG any more: the message box, which Return
  // closes, leaving the window.
  std::string file = WriteScratchFile("wayland-redraw.jpg", ReadFileBytes(KESTRIX_SAMPLE_PATH));
  QImage picture = DecodedPicture(file, "wayland-redraw");
  Start({file});
  std::optional<QPoint> at = WaitForPictureInActiveWindow(picture);
  ASSERT_TRUE(at) << "the picture was never shown exactly in an active window";
  WriteScratchFile("wayland-redraw.jpg", Bytes{'n', 'o', 't', ' ', 'a'});
  wayland.PressKeys({"F5"});
  QImage message =
      WaitForScreen([&](const QImage& now) { return !LooksActive(now, *at, picture.width()); });
  ASSERT_FALSE(message.isNull()) << "the message box never showed";
  SaveScreenshot(message, "message");
  wayland.PressKeys({"Return"});
  ASSERT_FALSE(WaitForScreen([&](const QImage& now) {
                 return LooksActive(now, *at, picture.width());
               }).isNull())
      << "the message box never closed, leaving the window";
  Quit();
}

}  // namespace
