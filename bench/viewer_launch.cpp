// SPDX-License-Identifier: MIT
// Time from launch to picture: starts kestrix on a picture under an X server of its own (Xvfb)
// and measures how long it takes until the window shows the picture that kestrix-decode writes
// for the same file with the same options, in one view or the other.
//
//   kestrix-launch-bench KESTRIX KESTRIX_DECODE PICTURE.jpg RUNS [--true-colour]
//
// Prints the median and the fastest of RUNS launches, in milliseconds. The window is looked at
// through one column of the screen, polled without pause, so a figure is late by at most the
// time of one such look (well under a millisecond).
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/shell/x_session.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int COLUMN = 100;  // a column of the picture that the window shows
constexpr int ROWS_COMPARED = 64;

// The column of the picture that kestrix-decode writes, from the top.
std::vector<QRgb> PictureColumn(const std::string& decode, const std::string& jpeg,
                                const std::string& option) {
  std::string bmp = "/tmp/kestrix-launch-bench.bmp";
  std::string command = "'" + decode + "' " + option + " '" + jpeg + "' " + bmp;
  std::vector<QRgb> column;
  if (std::system(command.c_str()) != 0) return column;
  QImage picture = QImage(QString::fromStdString(bmp)).convertToFormat(QImage::Format_RGB32);
  std::remove(bmp.c_str());
  for (int y = 0; y < std::min(ROWS_COMPARED, picture.height()); ++y)
    column.push_back(picture.pixel(COLUMN, y));
  return column;
}

// Whether the screen's column holds the picture's, starting at some row below the menu bar.
bool ShowsColumn(const QImage& screen, const std::vector<QRgb>& column) {
  for (int top = 1; top + static_cast<int>(column.size()) <= screen.height(); ++top) {
    bool same = true;
    for (size_t y = 0; y < column.size() && same; ++y)
      same = screen.pixel(0, top + static_cast<int>(y)) == column[y];
    if (same) return true;
  }
  return false;
}

double OneLaunch(XSession& x, const std::string& viewer, const std::string& jpeg,
                 const std::string& option, const std::vector<QRgb>& column) {
  std::vector<std::string> arguments = {viewer};
  if (!option.empty()) arguments.push_back(option);
  arguments.push_back(jpeg);
  Clock::time_point start = Clock::now();
  pid_t pid = x.Launch(arguments);
  double elapsed = -1;
  while (Clock::now() - start < std::chrono::seconds(30)) {
    std::vector<TopWindow> windows = x.TopLevelWindows();
    if (windows.empty()) continue;
    const ScreenRect& client = windows.front().client;
    if (client.width <= COLUMN) continue;
    QImage screen = x.Grab({client.x + COLUMN, client.y, 1, client.height});
    if (!screen.isNull() && ShowsColumn(screen, column)) {
      elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      x.AskToClose(windows.front().id);
      break;
    }
  }
  if (!x.WaitForExit(pid, std::chrono::seconds(10))) std::fprintf(stderr, "no exit\n");
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs(
        "usage: kestrix-launch-bench KESTRIX KESTRIX_DECODE PICTURE.jpg RUNS "
        "[--true-colour]\n",
        stderr);
    return 2;
  }
  std::string viewer = argv[1], decode = argv[2], jpeg = argv[3];
  int runs = std::atoi(argv[4]);
  std::string option = argc > 5 ? argv[5] : "";
  std::vector<QRgb> column = PictureColumn(decode, jpeg, option);
  if (column.empty()) {
    std::fprintf(stderr, "kestrix-decode could not decode %s\n", jpeg.c_str());
    return 1;
  }
  XSession x;
  std::string error;
  if (!x.Start(WindowManager::NONE, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // True colour fits a large picture to the window, resampled; with the fit turned off, as a
  // user's remembered choice, it shows the pixels that kestrix-decode writes at the same size.
  if (!option.empty()) {
    std::filesystem::create_directories(x.Home() + "/.config/kestrix");
    std::ofstream(x.Home() + "/.config/kestrix/kestrix.conf") << "[view]\nfit-to-window=no\n";
  }
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    double ms = OneLaunch(x, viewer, jpeg, option, column);
    if (ms < 0) {
      std::fprintf(stderr, "the picture never showed\n");
      return 1;
    }
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  std::printf("%.1f %.1f\n", times[times.size() / 2], times.front());
  return 0;
}
