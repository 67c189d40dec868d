// An X server of the test's own (Xvfb, 1024 x 768, 24 bits), the programs started on it, and
// what the test reads back: top-level windows, their titles and the screen's pixels. No window
// manager runs, so a top-level window has no frame and stands where it asked to be.
#pragma once

#include <sys/types.h>

#include <QImage>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;
using XWindowId = unsigned long;  // an X window, as Xlib names it

struct TopWindow {
  XWindowId id;
  std::string title;
  int x, y, width, height;
};

class XSession {
 public:
  XSession() = default;
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession();

  // Starts Xvfb on a display number it chooses; false with the reason in `error`.
  bool Start(std::string* error);
  std::string DisplayName() const;

  // Starts a program with DISPLAY pointing here; returns its process id, or -1.
  pid_t Launch(const std::vector<std::string>& arguments);
  // Waits for the program to end; its exit status, or nullopt on timeout.
  std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout);

  std::vector<TopWindow> TopLevelWindows();
  // Polls until a viewable top-level window has exactly this title.
  std::optional<TopWindow> WaitForWindow(const std::string& title,
                                         std::chrono::milliseconds timeout);
  // The screen's pixels in a rectangle, as RGB32.
  QImage Grab(int x, int y, int width, int height);
  // Asks the window to close as a window manager's close button does.
  void AskToClose(XWindowId window);

 private:
  std::string TitleOf(XWindowId window);
  pid_t server_ = -1;
  int display_number_ = -1;
  _XDisplay* display_ = nullptr;
  std::string runtime_folder_;
  std::vector<pid_t> programs_;
};
