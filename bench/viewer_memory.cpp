// SPDX-License-Identifier: MIT
// The viewer's memory under hurried browsing: starts a viewer on a photo under an X server of its
// own (Xvfb, 1920 x 1080, no window manager), presses Space STEPS times through the X server's
// own input, one every PAUSE milliseconds (faster than a 12-megapixel photo decodes, so that
// decodes and read-aheads are stopped part-way as well as finished), waits until the viewer has
// settled, and reads its resident memory (VmRSS) and its peak (VmHWM) from /proc. Then, with
// COPY, it presses Ctrl+C once and reports the peak during the copy.
//
//   kestrix-memory-bench STEPS PAUSE HOME -- VIEWER ARGUMENTS...
//   kestrix-memory-bench copy HOME -- VIEWER ARGUMENTS...
//
// Prints: resident MiB after the first picture, resident MiB after the steps, peak MiB. The copy
// form shows the picture at its actual size (1), copies it (Ctrl+C), asks for it as image/bmp as
// a paste would, and prints: resident MiB before the copy, after it, and the peak during the
// paste.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/viewer_session.h"
#include "tests/shell/x_session.h"

namespace {

constexpr int WIDTH = 1920, HEIGHT = 1080;

// A field of /proc/PID/status, in MiB.
double StatusMiB(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1) / 1024;
  }
  return 0;
}

// Waits until the resident memory stays the same over a second (the decodes done).
double SettledRss(pid_t pid) {
  double last = -1;
  for (int i = 0; i < 60; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    double now = StatusMiB(pid, "VmRSS");
    if (std::abs(now - last) < 0.5) return now;
    last = now;
  }
  return last;
}

}  // namespace

// The copy of the picture shown at its actual size, and a paste of it.
int Copy(const std::string& home, const std::vector<std::string>& command) {
  XSession x;
  pid_t viewer = LaunchInSession(x, home, command, WIDTH, HEIGHT);
  if (viewer < 0) return 1;
  std::this_thread::sleep_for(std::chrono::seconds(2));
  SettledRss(viewer);
  x.MovePointer(WIDTH / 2, HEIGHT / 2);
  x.PressKeysTogether({"1"}, false);
  double before = SettledRss(viewer);
  x.PressKeysTogether({"Control_L", "c"});
  double after = SettledRss(viewer);
  x.Clipboard("image/bmp", std::chrono::seconds(20));
  SettledRss(viewer);
  double peak = StatusMiB(viewer, "VmHWM");
  std::printf("%.0f %.0f %.0f\n", before, after, peak);
  kill(viewer, SIGTERM);
  x.WaitForExit(viewer, std::chrono::seconds(10));
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 5 && std::string(argv[1]) == "copy" && std::string(argv[3]) == "--")
    return Copy(argv[2], std::vector<std::string>(argv + 4, argv + argc));
  if (argc < 6 || std::string(argv[4]) != "--") {
    std::fputs("usage: kestrix-memory-bench STEPS PAUSE HOME -- VIEWER ARGUMENTS...\n", stderr);
    return 2;
  }
  int steps = std::atoi(argv[1]), pause = std::atoi(argv[2]);
  std::string home = argv[3];
  std::vector<std::string> command(argv + 5, argv + argc);
  XSession x;
  pid_t viewer = LaunchInSession(x, home, command, WIDTH, HEIGHT);
  if (viewer < 0) return 1;
  std::this_thread::sleep_for(std::chrono::seconds(2));
  double first = SettledRss(viewer);
  x.MovePointer(WIDTH / 2, HEIGHT / 2);
  for (int i = 0; i < steps; ++i) {
    if (i % 50 == 0) x.MovePointer(WIDTH / 2 + (i / 50) % 2, HEIGHT / 2);
    x.PressKeysTogether({"space"}, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
  }
  double after = SettledRss(viewer);
  double peak = StatusMiB(viewer, "VmHWM");
  std::printf("%.0f %.0f %.0f\n", first, after, peak);
  kill(viewer, SIGTERM);
  x.WaitForExit(viewer, std::chrono::seconds(10));
  return 0;
}
