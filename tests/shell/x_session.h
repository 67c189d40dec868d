// SPDX-License-Identifier: MIT
// An X server of the test's own (Xvfb, 1024 x 768, 24 bits), with no window manager or with a
// real one (openbox, xfwm4), the programs started on it, and what the test reads back from the
// server: windows, their titles, frames and states, and the screen's pixels. Every wait polls a
// condition until a time-out.
#pragma once

#include <sys/types.h>

#include <QImage>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;
using XWindowId = unsigned long;  // an X window, as Xlib names it

enum class WindowManager { NONE, OPENBOX, XFWM4, I3 };

// Polls `done` until it holds or the time is up; whether it held.
bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
// The longest that a poll so far waited before its condition held.
std::chrono::milliseconds LongestWait();
const char* WindowManagerName(WindowManager manager);

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScreenRect&) const = default;
  bool Within(int screen_width, int screen_height) const {
    return x >= 0 && y >= 0 && x + width <= screen_width && y + height <= screen_height;
  }
};

// A program's top-level window: the window it made (the client) and, under a window manager,
// the frame around it; both on the screen.
struct TopWindow {
  XWindowId id;
  std::string title;
  ScreenRect client, frame;
};

class XSession {
 public:
  static constexpr int SCREEN_WIDTH = 1024, SCREEN_HEIGHT = 768;

  XSession() = default;
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession();

  // Starts Xvfb on a display number it chooses, with a screen of this size, then the window
  // manager, and waits until the window manager has taken the screen; false with the reason in
  // `error`. The tests keep to the default size (SCREEN_WIDTH x SCREEN_HEIGHT).
  bool Start(WindowManager manager, std::string* error, int width = SCREEN_WIDTH,
             int height = SCREEN_HEIGHT);
  std::string DisplayName() const;

  // The home folder of the programs started here (HOME, and XDG_CONFIG_HOME and XDG_DATA_HOME
  // below it), which exists from the start.
  std::string Home() const;
  // Starts a program with DISPLAY pointing here, and the variables of `environment` set too (a
  // variable with an empty value unset); returns its process id, or -1.
  pid_t Launch(const std::vector<std::string>& arguments,
               const std::vector<std::pair<std::string, std::string>>& environment = {});
  // Waits for the program to end; its exit status, or nullopt on timeout.
  std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout);

  // The viewable windows with a title among the root's children: without a window manager, the
  // programs' top-level windows.
  std::vector<TopWindow> TopLevelWindows();
  // The viewable window with exactly this title (or, for a title that ends with '*', one that
  // begins with what comes before it), or nullopt. The waits below find windows so too.
  std::optional<TopWindow> FindWindow(const std::string& title);
  // Every viewable window with this title (as FindWindow matches it), below a frame or not.
  std::vector<TopWindow> WindowsTitled(const std::string& title);
  // Polls until a viewable window has exactly this title.
  std::optional<TopWindow> WaitForWindow(const std::string& title,
                                         std::chrono::milliseconds timeout);
  // Polls until the window with this title satisfies `settled` in several polls in a row with
  // the same geometry; the last state seen, which satisfies it, or nullopt.
  std::optional<TopWindow> WaitForSettled(const std::string& title,
                                          const std::function<bool(const TopWindow&)>& settled,
                                          std::chrono::milliseconds timeout);
  // The screen's pixels in a rectangle, as RGB32.
  QImage Grab(const ScreenRect& rect);
  // Asks the window to close as a window manager's close button does.
  void AskToClose(XWindowId window);
  // Asks the window manager to maximise the window or to restore it (_NET_WM_STATE), as its
  // title bar's button does.
  void SetMaximised(XWindowId window, bool maximised);
  bool IsMaximised(XWindowId window);
  // Whether the window manager holds the window in full screen (_NET_WM_STATE).
  bool IsFullScreen(XWindowId window);
  // Whether the window is a modal dialog (_NET_WM_STATE_MODAL), as a message box is.
  bool IsModal(XWindowId window);
  // What the window manager lets the user do to the window (_NET_WM_ALLOWED_ACTIONS), as atoms'
  // names ("_NET_WM_ACTION_MINIMIZE"...).
  std::vector<std::string> AllowedActions(XWindowId window);
  // Sends the window a key's press and release, with Control or Shift held if asked; `key` is an
  // X keysym's name ("F11", "space", "0").
  void PressKey(XWindowId window, const char* key, bool control = false, bool shift = false);
  // Presses the keys (X keysyms' names: "Control_L", "q") one after the other as a user's
  // fingers do, holding each, then lets them go in the reverse order: through the X server's
  // own input (XTest), so that its keyboard state and whoever has the focus see real keys.
  // `spaced` false sends them all at once (a benchmark that times from the press).
  void PressKeysTogether(const std::vector<std::string>& keys, bool spaced = true);
  // Moves the pointer to a place on the screen, through the X server's own input too.
  void MovePointer(int x, int y);
  // A desktop panel along the top of the screen, `height` pixels high, which a window manager
  // keeps free of other windows (a window with its strut); the work area then starts below it.
  // False when the window manager never takes the panel in.
  bool AddPanel(int height);
  // The work area that the window manager announces (_NET_WORKAREA), or the whole screen when
  // none does.
  ScreenRect WorkArea();
  // Asks the window manager to size the client window (_NET_MOVERESIZE_WINDOW), as a user's
  // drag of the frame's corner does.
  void Resize(XWindowId window, int width, int height);
  // The minimum size the client asks of the window manager (WM_NORMAL_HINTS), or 0 x 0.
  std::pair<int, int> MinimumSize(XWindowId window);
  // Stops and starts again the window manager, as a machine too busy to run it for a while does:
  // while it is stopped, what the programs ask of it waits.
  void PauseWindowManager();
  void ResumeWindowManager();
  // Whether some window, mapped or not, has this title (as FindWindow matches it).
  bool HasWindowTitled(const std::string& title);
  // A black window of the test's own over the screen at this place, as a dialog (which a tiling
  // window manager floats above the others); DestroyWindow takes it away again.
  XWindowId ShowBlackDialog(const ScreenRect& place);
  void DestroyWindow(XWindowId window);
  // What the CLIPBOARD selection's owner gives for `target` ("TARGETS" lists the types it
  // offers, as atoms' names a line each; "image/bmp", "text/plain"...), as a paste asks for it;
  // nullopt when it gives nothing within the time, or more than one transfer holds.
  std::optional<std::string> Clipboard(const std::string& target,
                                       std::chrono::milliseconds timeout);

 private:
  // A property's 8-bit text or 32-bit items, empty when the window has none of that type.
  struct PropertyValue {
    std::string text;
    std::vector<unsigned long> values;
  };
  PropertyValue Property(XWindowId window, const char* name, unsigned long type);
  bool HasState(XWindowId window, const char* state);
  std::string TitleOf(XWindowId window);
  std::optional<TopWindow> Describe(XWindowId window);
  // Walks every window below the root, mapped or not; true once `take` has taken one with this
  // title (as FindWindow matches it).
  bool AnyWindowTitled(const std::string& title, const std::function<bool(XWindowId)>& take);
  bool WindowManagerRunning();
  int width_ = SCREEN_WIDTH, height_ = SCREEN_HEIGHT;
  pid_t server_ = -1;
  pid_t manager_ = -1;  // leads a process group of its own
  int display_number_ = -1;
  _XDisplay* display_ = nullptr;
  std::string runtime_folder_;
  std::vector<pid_t> programs_;
};
