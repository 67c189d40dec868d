// SPDX-License-Identifier: MIT
#include "tests/shell/wayland_session.h"

#include <filesystem>

namespace {

using namespace std::chrono_literals;

// Runs weston as a client of a private X server and leaves the work to that X session, so x_ owns
// the processes and the display connection. Start has to succeed first: the other methods launch
// onto, read from or send input to the display it opens.
constexpr const char* SOCKET = "kestrix-wayland";
constexpr auto WESTON_TIMEOUT = 30s;

}  // namespace

bool WaylandSession::Start(std::string* error) {
  if (!x_.Start(WindowManager::NONE, error)) return false;
  pid_t weston = x_.Launch(
      {KESTRIX_WESTON_PATH, "--backend=x11-backend.so", "--use-pixman",
       "--width=" + std::to_string(SCREEN_WIDTH), "--height=" + std::to_string(SCREEN_HEIGHT),
       std::string("--socket=") + SOCKET, "--idle-time=0", "--log=" + x_.Home() + "/weston.log"});
  // Weston's output window covers the X screen, and its desktop shell draws the background and
  // the panel in it.
  bool ready =
      weston > 0 && PollUntil(
                        [&] {
                          QImage shot = Screen();
                          // A titled window may be up while it is still black, so the pixel at the
                          // centre must have been painted too.
                          return !x_.TopLevelWindows().empty() &&
                                 shot.pixel(SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2) != qRgb(0, 0, 0);
                        },
                        WESTON_TIMEOUT);
  if (!ready) *error = "weston did not show its desktop (" KESTRIX_WESTON_PATH ")";
  return ready;
}

pid_t WaylandSession::Launch(const std::vector<std::string>& arguments) {
  // XSession::Launch applies these after its own defaults, so wayland replaces xcb; the empty
  // DISPLAY is unset there, which leaves the client no X server to fall back on.
  return x_.Launch(arguments,
                   {{"WAYLAND_DISPLAY", SOCKET}, {"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ""}});
}

std::optional<int> WaylandSession::WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
  return x_.WaitForExit(pid, timeout);
}

QImage WaylandSession::Screen() {
  return x_.Grab({0, 0, SCREEN_WIDTH, SCREEN_HEIGHT});
}

void WaylandSession::PressKeys(const std::vector<std::string>& keys) {
  x_.PressKeysTogether(keys);
}

void WaylandSession::MovePointerAway() {
  x_.MovePointer(SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
}
