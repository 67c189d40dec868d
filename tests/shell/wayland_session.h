// SPDX-License-Identifier: MIT
// A Wayland desktop of the test's own: weston (its desktop shell, drawn by the pixman renderer)
// in a window covering an X server of its own with no window manager, so that the test reads
// weston's screen from the X server and presses keys as a user does, through XTest; the
// programs started here are Wayland clients (QT_QPA_PLATFORM=wayland, no DISPLAY).
#pragma once

#include <QImage>
#include <optional>

#include "tests/shell/x_session.h"

class WaylandSession {
 public:
  static constexpr int SCREEN_WIDTH = XSession::SCREEN_WIDTH;
  static constexpr int SCREEN_HEIGHT = XSession::SCREEN_HEIGHT;

  // Starts the X server, then weston on it, and waits until weston shows its desktop; false with
  // the reason in `error`.
  bool Start(std::string* error);
  // Starts a program as a client of weston, with the X session's home; its process id, or -1.
  pid_t Launch(const std::vector<std::string>& arguments);
  std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout);
  // Weston's whole screen.
  QImage Screen();
  // Presses the keys together (as XSession::PressKeysTogether), for the client weston focuses.
  void PressKeys(const std::vector<std::string>& keys);
  // Puts weston's pointer in the bottom-right corner, off the windows that a test reads.
  void MovePointerAway();
  std::string Home() const { return x_.Home(); }

 private:
  XSession x_;
};
