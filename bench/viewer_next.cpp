// SPDX-License-Identifier: MIT
// The next photo in a viewer: starts a viewer on the first of the photos of a folder under an X
// server of its own (Xvfb, 1920 x 1080, no window manager), presses a key once a second through
// the X server's own input (XTest), and measures from each press until the screen has settled:
// the last change that the polled screen shows before it stays the same for a while. The screen
// is read as sampled rows (XGetImage of every 60th row), polled without pause.
//
//   kestrix-next-bench STEPS KEY HOME -- VIEWER ARGUMENTS...
//
// HOME is the viewer's home folder (its remembered choices), copied into the session's. Prints
// the median and the fastest of STEPS steps, in milliseconds.
#include <QImage>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/viewer_session.h"
#include "tests/shell/x_session.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int WIDTH = 1920, HEIGHT = 1080;
constexpr int ROW_STEP = 60;
// The screen has settled once it has stayed the same this long.
constexpr auto QUIET = std::chrono::milliseconds(400);
constexpr auto STEP_TIMEOUT = std::chrono::seconds(10);
constexpr auto STEP_EVERY = std::chrono::seconds(1);

// The sampled rows of the screen, one after the other.
std::vector<QRgb> SampledRows(XSession& x) {
  std::vector<QRgb> rows;
  for (int y = 0; y < HEIGHT; y += ROW_STEP) {
    QImage row = x.Grab({0, y, WIDTH, 1});
    const auto* pixels = reinterpret_cast<const QRgb*>(row.constBits());
    rows.insert(rows.end(), pixels, pixels + row.width());
  }
  return rows;
}

// Polls until the screen has stayed the same for QUIET; the time of its last change from
// `seen` (the screen before `since`), or `since` when it never changed.
Clock::time_point LastChange(XSession& x, Clock::time_point since, std::vector<QRgb> seen) {
  Clock::time_point changed = since, deadline = since + STEP_TIMEOUT;
  bool moved = false;
  while (Clock::now() < deadline) {
    std::vector<QRgb> now = SampledRows(x);
    Clock::time_point at = Clock::now();
    if (now != seen) {
      seen = std::move(now);
      changed = at;
      moved = true;
    } else if (moved && at - changed >= QUIET) {
      break;
    } else if (!moved && at - since >= STEP_TIMEOUT / 2) {
      break;
    }
  }
  return changed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || std::string(argv[4]) != "--") {
    std::fputs("usage: kestrix-next-bench STEPS KEY HOME -- VIEWER ARGUMENTS...\n", stderr);
    return 2;
  }
  int steps = std::atoi(argv[1]);
  std::string key = argv[2], home = argv[3];
  std::vector<std::string> command(argv + 5, argv + argc);
  XSession x;
  pid_t viewer = LaunchInSession(x, home, command, WIDTH, HEIGHT);
  if (viewer < 0) return 1;
  // The first picture shown and settled, then the pointer over it, so that its window has the
  // keys (with no window manager, the keyboard follows the pointer).
  LastChange(x, Clock::now(), SampledRows(x));
  x.MovePointer(WIDTH / 2, HEIGHT / 2);
  std::vector<double> times;
  Clock::time_point next = Clock::now();
  for (int i = 0; i < steps; ++i) {
    std::this_thread::sleep_until(next);
    next = Clock::now() + STEP_EVERY;
    // A touch of the pointer first, as a hand on the desk gives: the window under it takes the
    // keyboard again should anything have taken it.
    x.MovePointer(WIDTH / 2 + (i % 2), HEIGHT / 2);
    // The screen before the press: a viewer may be done before one look at the screen is.
    std::vector<QRgb> before = SampledRows(x);
    Clock::time_point pressed = Clock::now();
    x.PressKeysTogether({key}, false);
    Clock::time_point settled = LastChange(x, pressed, std::move(before));
    if (settled == pressed) {
      std::fprintf(stderr, "step %d: the screen never changed\n", i + 1);
      continue;
    }
    times.push_back(std::chrono::duration<double, std::milli>(settled - pressed).count());
  }
  kill(viewer, SIGTERM);
  x.WaitForExit(viewer, std::chrono::seconds(10));
  if (times.empty()) return 1;
  std::sort(times.begin(), times.end());
  std::printf("%.1f %.1f\n", times[times.size() / 2], times.front());
  return 0;
}
