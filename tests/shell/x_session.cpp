// SPDX-License-Identifier: MIT
#include "tests/shell/x_session.h"

// Xlib's macros (Status, None, Bool) come after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

// Runs a private X server with, on request, a window manager, and works its screen over one Xlib
// connection. Start must succeed before the other calls, which use the connection and the screen
// size it sets. Lookups walk the tree of windows and read their properties, and the waiting calls
// repeat them through PollUntil until the answer holds or the time is up. Requests to windows are
// sent and flushed without waiting for their effect, so a caller has to poll for it. Programs
// started by Launch are remembered until they are reaped, and the destructor ends those left over,
// then the window manager and the server.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto POLL_STEP = std::chrono::milliseconds(50);
constexpr auto SERVER_TIMEOUT = std::chrono::seconds(20);
constexpr auto MANAGER_TIMEOUT = std::chrono::seconds(30);
// With a POLL_STEP of 50 ms, four equal polls mean that the window has kept its place for at least
// 150 ms.
constexpr int SETTLED_POLLS = 4;  // the same geometry this many polls in a row

// Reads the display number that Xvfb writes to the pipe once it accepts clients.
std::optional<int> ReadDisplayNumber(int fd, std::chrono::milliseconds timeout) {
  std::string text;
  auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    // Waits in slices of 100 ms so that the deadline is looked at again while the pipe stays
    // silent.
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[32];
    ssize_t count = read(fd, buffer, sizeof buffer);
    // End of file means that the last writer has gone, so a server that failed to start is
    // reported at once instead of at the deadline.
    if (count <= 0) return std::nullopt;
    text.append(buffer, count);
    // The number may come in pieces, so it is read only once its newline is there: "1" and then
    // "2\n" give 12, not 1.
    if (text.find('\n') != std::string::npos) return std::atoi(text.c_str());
  }
  return std::nullopt;
}

// Scales one colour channel to 0..255 whatever its width. With the mask 0xf800 the shift is 11 and
// the top value 31, so a channel of 31 gives 255 and one of 16 gives 16 * 255 / 31 = 131. A zero
// mask is answered first, because __builtin_ctzl is undefined for 0 and the division would be by
// 0.
int ChannelValue(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = __builtin_ctzl(mask);
  unsigned long value = (pixel & mask) >> shift, top = mask >> shift;
  return static_cast<int>(value * 255 / top);
}

// The window manager's command line; xfwm4 keeps its settings in xfconf, reached over D-Bus; i3
// reads the configuration written beside it (`folder`), which has no first-start dialog.
std::vector<std::string> ManagerCommand(WindowManager manager, const std::string& folder) {
  if (manager == WindowManager::OPENBOX) return {"openbox", "--sm-disable"};
  if (manager == WindowManager::I3) return {"i3", "-c", folder + "/i3.config"};
  return {"dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"};
}

// Each attempt waits up to PANEL_MANAGED_TIMEOUT, so AddPanel gives up after about 20 seconds.
constexpr int PANEL_ATTEMPTS = 10;

// Ends a child (with its process group, for `group`): `signal` first, then, should it still run
// after END_TIMEOUT (a program stuck on a busy machine), SIGKILL; it is always reaped.
constexpr auto END_TIMEOUT = std::chrono::seconds(10);
void EndChild(pid_t pid, int signal, bool group) {
  kill(group ? -pid : pid, signal);
  auto deadline = Clock::now() + END_TIMEOUT;
  while (Clock::now() < deadline) {
    pid_t ended = waitpid(pid, nullptr, WNOHANG);
    if (ended == pid || ended < 0) return;  // reaped, or no child of ours any more
    std::this_thread::sleep_for(POLL_STEP);
  }
  if (group) kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  // This wait may block, since SIGKILL can be neither caught nor ignored; it leaves no zombie
  // behind.
  waitpid(pid, nullptr, 0);
}
constexpr auto PANEL_MANAGED_TIMEOUT = std::chrono::seconds(2);

// A trailing star makes `wanted` a prefix: "Save*" compares the first four characters, so "Save
// as" matches and "Sav" does not. A star alone matches every title, the empty one included.
bool TitleMatches(const std::string& title, const std::string& wanted) {
  if (!wanted.empty() && wanted.back() == '*')
    return title.compare(0, wanted.size() - 1, wanted, 0, wanted.size() - 1) == 0;
  return title == wanted;
}

}  // namespace

const char* WindowManagerName(WindowManager manager) {
  switch (manager) {
    case WindowManager::OPENBOX:
      return "openbox";
    case WindowManager::XFWM4:
      return "xfwm4";
    case WindowManager::I3:
      return "i3";
    default:
      return "none";
  }
}

XSession::~XSession() {
  for (pid_t pid : programs_) EndChild(pid, SIGKILL, false);
  if (manager_ > 0) {
    // A stopped process does not act on SIGTERM until it is continued; without this, a paused
    // manager would use up the whole END_TIMEOUT before SIGKILL.
    kill(-manager_, SIGCONT);  // should it be paused
    EndChild(manager_, SIGTERM, true);
  }
  // The connection is closed while the server still runs, because Xlib treats a lost connection as
  // fatal and ends the process.
  if (display_ != nullptr) XCloseDisplay(display_);
  if (server_ > 0) EndChild(server_, SIGTERM, false);
  if (!runtime_folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(runtime_folder_, ignored);
  }
}

std::string XSession::DisplayName() const {
  std::string name(1, ':');
  name.append(std::to_string(display_number_));
  return name;
}

// On failure the reason is in `error`, and whatever was started by then stays in the members for
// the destructor to end. With WindowManager::NONE the session is ready once the server answers and
// the folders exist.
bool XSession::Start(WindowManager manager, std::string* error, int width, int height) {
  width_ = width;
  height_ = height;
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) {
    *error = "no pipe";
    return false;
  }
  server_ = fork();
  if (server_ == 0) {
    close(pipe_ends[0]);
    // The write end stays open across exec, so the server can be told its descriptor number as
    // text.
    std::string fd = std::to_string(pipe_ends[1]);
    execl(KESTRIX_XVFB_PATH, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
          "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit skips the exit handlers and stream buffers copied from
    // the test, and the closing of the pipe tells the parent.
    _exit(127);
  }
  // The parent's own copy of the write end has to go before the reading starts; while it was open,
  // the death of the server would never show as end of file.
  close(pipe_ends[1]);
  std::optional<int> number = ReadDisplayNumber(pipe_ends[0], SERVER_TIMEOUT);
  close(pipe_ends[0]);
  // A failed fork can be checked this late: no process holds the write end then, so the read above
  // ends at once without a number.
  if (server_ < 0 || !number) {
    *error = "Xvfb did not start (" KESTRIX_XVFB_PATH ")";
    return false;
  }
  display_number_ = *number;
  display_ = XOpenDisplay(DisplayName().c_str());
  if (display_ == nullptr) {
    *error = "cannot open display " + DisplayName();
    return false;
  }
  // A window may go between the listing of the windows and a question about it (a box that
  // closes): the question then fails, and the window counts as not there, rather than Xlib's
  // default handler ending the test.
  XSetErrorHandler([](_XDisplay*, XErrorEvent*) { return 0; });
  // mkdtemp writes the name it chose over the X's, so this must be a writable array and not a
  // literal.
  char folder[] = "/tmp/kestrix-runtime-XXXXXX";
  if (mkdtemp(folder) != nullptr) runtime_folder_ = folder;
  std::error_code ignored;
  std::filesystem::create_directories(Home() + "/.config", ignored);
  if (manager == WindowManager::NONE) return true;

  if (manager == WindowManager::I3) {
    // i3's own keys on the Windows key alone, so that every Alt key stays the program's; no bar.
    std::ofstream(runtime_folder_ + "/i3.config")
        << "# i3 config file (v4)\nfont pango:monospace 8\nfloating_modifier Mod4\n"
           "for_window [window_type=\"dialog\"] floating enable\n";
  }
  std::vector<std::string> command = ManagerCommand(manager, runtime_folder_);
  manager_ = fork();
  if (manager_ == 0) {
    // The manager leads a process group of its own, so that signals to -manager_ reach what it
    // starts as well. This matters for xfwm4, where manager_ is the process of dbus-run-session
    // and not the window manager itself.
    setpgid(0, 0);
    // Its settings, caches and sessions stay in the session's own folder.
    setenv("DISPLAY", DisplayName().c_str(), 1);
    for (const char* name :
         {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "HOME"})
      setenv(name, runtime_folder_.c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    // The pointers borrow from `command`, which stays unchanged until exec replaces the process.
    std::vector<char*> argv;
    for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // Set from both sides of the fork, since either process may run first; the group then exists
  // before the parent signals it.
  if (manager_ > 0) setpgid(manager_, manager_);
  if (manager_ < 0 || !PollUntil([this] { return WindowManagerRunning(); }, MANAGER_TIMEOUT)) {
    *error = std::string(WindowManagerName(manager)) + " did not take the screen";
    return false;
  }
  return true;
}

// A window manager announces itself with a check window on the root that names it.
bool XSession::WindowManagerRunning() {
  // A missing property gives an empty list. A check window that carries no name yet does not count
  // either, so Start goes on polling until both are there.
  std::vector<unsigned long> check =
      Property(DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).values;
  return check.size() == 1 && !TitleOf(check[0]).empty();
}

// Reads at most 4096 units of four bytes, that is 16384 bytes, and cuts off what is longer. Items
// of 8 bits go to `text` and items of 32 bits to `values`; both stay empty when the window or the
// property is not there or the property has another type.
XSession::PropertyValue XSession::Property(XWindowId window, const char* name, unsigned long type) {
  Atom actual_type;
  int format = 0;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  PropertyValue value;
  if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 4096, False, type,
                         &actual_type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (format == 8) value.text.assign(reinterpret_cast<char*>(data), count);
    // Xlib hands 32-bit items over as longs.
    if (format == 32)
      value.values.assign(reinterpret_cast<unsigned long*>(data),
                          reinterpret_cast<unsigned long*>(data) + count);
  }
  if (data != nullptr) XFree(data);
  return value;
}

// The first argument has to be a path, since execve does not search PATH. A program that cannot be
// executed still gives a process id here and shows later as exit status 127; -1 means that the
// fork failed.
pid_t XSession::Launch(const std::vector<std::string>& arguments,
                       const std::vector<std::pair<std::string, std::string>>& environment) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", DisplayName().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    if (!runtime_folder_.empty()) setenv("XDG_RUNTIME_DIR", runtime_folder_.c_str(), 1);
    // The programs' settings and trash stay in the session's own home.
    setenv("HOME", Home().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Home() + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (Home() + "/.local/share").c_str(), 1);
    // Applied after the settings above, so a caller can replace any of them; an empty value
    // removes the variable instead of setting it to nothing.
    for (const auto& [name, value] : environment) {
      if (value.empty())
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execve(argv[0], argv.data(), environ);
    _exit(127);
  }
  // Remembered so that the destructor can end it if no WaitForExit reaps it first.
  if (pid > 0) programs_.push_back(pid);
  return pid;
}

namespace {
// Shared by all sessions of the process. Only waits that succeed before their deadline count, so a
// timeout does not raise it.
std::chrono::milliseconds longest_wait{0};
}  // namespace

bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto start = Clock::now(), deadline = start + timeout;
  while (Clock::now() < deadline) {
    if (done()) {
      longest_wait =
          std::max(longest_wait,
                   std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start));
      return true;
    }
    std::this_thread::sleep_for(POLL_STEP);
  }
  // Asked once more after the deadline, so that a change during the last sleep still counts and a
  // timeout of zero still asks once.
  return done();
}

std::chrono::milliseconds LongestWait() {
  return longest_wait;
}

std::string XSession::Home() const {
  return runtime_folder_ + "/home";
}

// Gives the exit status, or 128 plus the signal number as shells do: a program ended by SIGKILL
// (9) gives 137. On a timeout the result is empty and the program stays in programs_.
std::optional<int> XSession::WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
  std::optional<int> status;
  PollUntil(
      [&] {
        int result = 0;
        if (waitpid(pid, &result, WNOHANG) != pid) return false;
        // Forgotten once reaped, because the system may give the number to another process, which
        // the destructor would then kill.
        std::erase(programs_, pid);
        status = WIFEXITED(result) ? WEXITSTATUS(result) : 128 + WTERMSIG(result);
        return true;
      },
      timeout);
  return status;
}

// Reads only _NET_WM_NAME, so a window with nothing but the older WM_NAME counts as untitled.
std::string XSession::TitleOf(XWindowId window) {
  return Property(window, "_NET_WM_NAME", XInternAtom(display_, "UTF8_STRING", False)).text;
}

// The client's place on the screen and that of the frame around it: the ancestor that is a
// child of the root (the client itself without a window manager).
std::optional<TopWindow> XSession::Describe(XWindowId window) {
  // IsViewable also requires every ancestor to be mapped, so a window inside a hidden frame counts
  // as not there.
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
    return std::nullopt;
  ::Window root = DefaultRootWindow(display_), child;
  int x = 0, y = 0;
  // The attributes give a position relative to the parent, which may be a frame; translating the
  // window's own corner (0, 0) gives its place on the screen.
  XTranslateCoordinates(display_, window, root, 0, 0, &x, &y, &child);
  TopWindow described{window, TitleOf(window), {x, y, attributes.width, attributes.height}, {}};
  ::Window frame = window;
  // Climbs from parent to parent until the next one is the root. For a client inside a decoration
  // inside a frame, it stops at the frame.
  for (;;) {
    ::Window root_return, parent;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, frame, &root_return, &parent, &children, &count)) break;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) break;
    frame = parent;
  }
  XWindowAttributes frame_attributes;
  XGetWindowAttributes(display_, frame, &frame_attributes);
  described.frame = {frame_attributes.x, frame_attributes.y, frame_attributes.width,
                     frame_attributes.height};
  return described;
}

// Looks at the direct children of the root only. A client that the window manager has put inside a
// frame is not among them, and AnyWindowTitled is the search that goes deeper.
std::vector<TopWindow> XSession::TopLevelWindows() {
  std::vector<TopWindow> windows;
  ::Window root_return, parent;
  ::Window* children = nullptr;
  unsigned count = 0;
  // Sends what is still buffered and waits until the server has handled it, so that the listing
  // reflects the requests made before.
  XSync(display_, False);
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count))
    return windows;
  for (unsigned i = 0; i < count; ++i) {
    std::optional<TopWindow> window = Describe(children[i]);
    if (window && !window->title.empty()) windows.push_back(*window);
  }
  if (children != nullptr) XFree(children);
  return windows;
}

// Searches the whole tree, with a list of pending windows in place of recursion. `take` has the
// last word on each match: true ends the search, false lets it go on, also into the children of
// that window.
bool XSession::AnyWindowTitled(const std::string& title,
                               const std::function<bool(XWindowId)>& take) {
  XSync(display_, False);
  std::vector<::Window> pending = {DefaultRootWindow(display_)};
  while (!pending.empty()) {
    ::Window window = pending.back();
    pending.pop_back();
    ::Window root_return, parent;
    ::Window* children = nullptr;
    unsigned count = 0;
    // A window that has gone since it was listed fails here and is passed over.
    if (!XQueryTree(display_, window, &root_return, &parent, &children, &count)) continue;
    for (unsigned i = 0; i < count; ++i) {
      if (TitleMatches(TitleOf(children[i]), title) && take(children[i])) {
        XFree(children);
        return true;
      }
      pending.push_back(children[i]);
    }
    if (children != nullptr) XFree(children);
  }
  return false;
}

std::optional<TopWindow> XSession::FindWindow(const std::string& title) {
  std::optional<TopWindow> found;
  // A matching window that is not visible gives nothing from Describe, so the search goes on to a
  // visible one with the same title.
  AnyWindowTitled(title, [&](XWindowId window) { return (found = Describe(window)).has_value(); });
  return found;
}

std::vector<TopWindow> XSession::WindowsTitled(const std::string& title) {
  std::vector<TopWindow> found;
  AnyWindowTitled(title, [&](XWindowId window) {
    if (std::optional<TopWindow> described = Describe(window)) found.push_back(*described);
    return false;  // on to the next
  });
  return found;
}

void XSession::PauseWindowManager() {
  // A stopped manager answers no requests, and they wait for it until ResumeWindowManager.
  if (manager_ > 0) kill(-manager_, SIGSTOP);
}

void XSession::ResumeWindowManager() {
  if (manager_ > 0) kill(-manager_, SIGCONT);
}

bool XSession::HasWindowTitled(const std::string& title) {
  // Unlike FindWindow, this also counts windows that are not visible.
  return AnyWindowTitled(title, [](XWindowId) { return true; });
}

std::optional<TopWindow> XSession::WaitForWindow(const std::string& title,
                                                 std::chrono::milliseconds timeout) {
  std::optional<TopWindow> found;
  PollUntil([&] { return (found = FindWindow(title)).has_value(); }, timeout);
  return found;
}

// The window must satisfy `settled` and keep both its rectangles for SETTLED_POLLS polls.
// Geometries A, B, B, B, B count 1, 1, 2, 3, 4, so the fifth poll succeeds; a poll without the
// window, or with `settled` false, starts the count again.
std::optional<TopWindow> XSession::WaitForSettled(
    const std::string& title, const std::function<bool(const TopWindow&)>& settled,
    std::chrono::milliseconds timeout) {
  std::optional<TopWindow> last;
  int same = 0;
  bool done = PollUntil(
      [&] {
        std::optional<TopWindow> now = FindWindow(title);
        if (!now || !settled(*now)) {
          same = 0;
          return false;
        }
        bool unchanged = last && last->client == now->client && last->frame == now->frame;
        same = unchanged ? same + 1 : 1;
        last = now;
        return same >= SETTLED_POLLS;
      },
      timeout);
  return done ? last : std::nullopt;
}

QImage XSession::Grab(const ScreenRect& wanted) {
  // Cuts the rectangle to the screen, since XGetImage fails for parts outside it. An x of -10 with
  // a width of 100 becomes x 0 and width 90, so the picture then begins at the screen's edge and
  // not at the wanted corner.
  int x = std::max(wanted.x, 0), y = std::max(wanted.y, 0);
  int width = std::min(wanted.x + wanted.width, width_) - x;
  int height = std::min(wanted.y + wanted.height, height_) - y;
  if (width <= 0 || height <= 0) return QImage();
  QImage image(width, height, QImage::Format_RGB32);
  XImage* grabbed =
      XGetImage(display_, DefaultRootWindow(display_), x, y, width, height, AllPlanes, ZPixmap);
  if (grabbed == nullptr) return QImage();
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      unsigned long pixel = XGetPixel(grabbed, column, row);
      image.setPixel(
          column, row,
          qRgb(ChannelValue(pixel, grabbed->red_mask), ChannelValue(pixel, grabbed->green_mask),
               ChannelValue(pixel, grabbed->blue_mask)));
    }
  }
  XDestroyImage(grabbed);
  return image;
}

// Sends the polite request that a close button makes; the program may ask a question first or stay
// open.
void XSession::AskToClose(XWindowId window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

void XSession::SetMaximised(XWindowId window, bool maximised) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  // Both directions travel in one message, so the window manager can change them in one step.
  event.xclient.data.l[0] = maximised ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
  event.xclient.data.l[1] =
      static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  event.xclient.data.l[2] =
      static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  event.xclient.data.l[3] = 1;  // asked for by the user's tools
  // State changes of a mapped window are asked of the window manager, which listens on the root
  // with these masks.
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display_);
}

// Bits 10 and 11 mark the width and height as given. Bits 8 and 9, for x and y, stay clear, so the
// zeros left in l[1] and l[2] do not move the window.
void XSession::Resize(XWindowId window, int width, int height) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "_NET_MOVERESIZE_WINDOW", False);
  event.xclient.format = 32;
  // The window's own gravity, width and height given, asked for by the user's tools.
  event.xclient.data.l[0] = (1 << 10) | (1 << 11) | (2 << 12);
  event.xclient.data.l[3] = width;
  event.xclient.data.l[4] = height;
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display_);
}

bool XSession::HasState(XWindowId window, const char* state) {
  std::vector<unsigned long> states = Property(window, "_NET_WM_STATE", XA_ATOM).values;
  return std::find(states.begin(), states.end(), XInternAtom(display_, state, False)) !=
         states.end();
}

bool XSession::IsMaximised(XWindowId window) {
  return HasState(window, "_NET_WM_STATE_MAXIMIZED_VERT") &&
         HasState(window, "_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool XSession::IsModal(XWindowId window) {
  return HasState(window, "_NET_WM_STATE_MODAL");
}

std::vector<std::string> XSession::AllowedActions(XWindowId window) {
  std::vector<std::string> names;
  for (unsigned long atom : Property(window, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM).values) {
    char* name = XGetAtomName(display_, static_cast<Atom>(atom));
    if (name != nullptr) names.emplace_back(name);
    if (name != nullptr) XFree(name);
  }
  return names;
}

bool XSession::IsFullScreen(XWindowId window) {
  return HasState(window, "_NET_WM_STATE_FULLSCREEN");
}

// Sends the events straight to `window`, whichever window has the focus. The modifiers are only
// flags in `state` and no modifier key goes down; PressKeysTogether presses real ones through
// XTest, which go where the focus is.
void XSession::PressKey(XWindowId window, const char* key, bool control, bool shift) {
  XEvent event{};
  event.xkey.display = display_;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(display_);
  event.xkey.time = CurrentTime;
  event.xkey.same_screen = True;
  event.xkey.state = (control ? ControlMask : 0) | (shift ? ShiftMask : 0);
  event.xkey.keycode = XKeysymToKeycode(display_, XStringToKeysym(key));
  event.xkey.type = KeyPress;
  XSendEvent(display_, window, True, KeyPressMask, &event);
  event.xkey.type = KeyRelease;
  XSendEvent(display_, window, True, KeyReleaseMask, &event);
  XFlush(display_);
}

void XSession::PressKeysTogether(const std::vector<std::string>& keys, bool spaced) {
  std::vector<KeyCode> codes;
  for (const std::string& key : keys)
    codes.push_back(XKeysymToKeycode(display_, XStringToKeysym(key.c_str())));
  // The server spaces the events as a typist's fingers do: a compositor that reads the keyboard's
  // state apart from its keys (as weston does under X) sees each modifier down before the key.
  const unsigned long FINGER_MS = spaced ? 25 : 0;
  for (KeyCode code : codes)
    XTestFakeKeyEvent(display_, code, True, code == codes.front() ? 0 : FINGER_MS);
  // Released in reverse, so that modifiers stay down until the key is up: Control_L and q give
  // Control down, q down, q up, Control up.
  for (auto code = codes.rbegin(); code != codes.rend(); ++code)
    XTestFakeKeyEvent(display_, *code, False, FINGER_MS);
  XFlush(display_);
}

void XSession::MovePointer(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XFlush(display_);
}

bool XSession::AddPanel(int height) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0x404040;
  ::Window panel =
      XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, width_, height, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWBackPixel, &attributes);
  // left, right, top, bottom, then the start and end of each: the top edge, across the screen.
  long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width_ - 1, 0, 0};
  XChangeProperty(display_, panel, XInternAtom(display_, "_NET_WM_STRUT_PARTIAL", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
  // The older form of the property holds only the first four numbers, the widths reserved at each
  // edge.
  XChangeProperty(display_, panel, XInternAtom(display_, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(strut), 4);
  // A window manager that is still starting may have looked for windows before the panel came
  // and not yet hear of new ones: the panel is mapped again until it is managed (WM_STATE).
  Atom wm_state = XInternAtom(display_, "WM_STATE", False);
  for (int attempt = 0; attempt < PANEL_ATTEMPTS; ++attempt) {
    // Mapping a window that is already mapped does nothing, so it is unmapped first to make each
    // attempt a new request to the manager.
    XUnmapWindow(display_, panel);
    XMapWindow(display_, panel);
    XFlush(display_);
    if (PollUntil([&] { return !Property(panel, "WM_STATE", wm_state).values.empty(); },
                  PANEL_MANAGED_TIMEOUT))
      return true;
  }
  return false;
}

ScreenRect XSession::WorkArea() {
  std::vector<unsigned long> area =
      Property(DefaultRootWindow(display_), "_NET_WORKAREA", XA_CARDINAL).values;
  // The property holds four numbers for each desktop, and the first desktop's are used. Without
  // them the whole screen is the work area.
  if (area.size() < 4) return {0, 0, width_, height_};
  return {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
          static_cast<int>(area[3])};
}

std::pair<int, int> XSession::MinimumSize(XWindowId window) {
  XSizeHints hints{};
  long supplied = 0;
  if (!XGetWMNormalHints(display_, window, &hints, &supplied) || !(hints.flags & PMinSize))
    return {0, 0};
  return {hints.min_width, hints.min_height};
}

// Asks the clipboard's owner to write its data as `target` into a property of a throwaway window,
// then waits for the notice. The result is empty when no answer comes in time, when the owner
// refuses or there is none, and when the data would come in pieces (INCR).
std::optional<std::string> XSession::Clipboard(const std::string& target,
                                               std::chrono::milliseconds timeout) {
  ::Window requestor =
      XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
  Atom wanted = XInternAtom(display_, target.c_str(), False);
  Atom property = XInternAtom(display_, "KESTRIX_TEST_PASTE", False);
  XConvertSelection(display_, clipboard, wanted, property, requestor, CurrentTime);
  XFlush(display_);
  std::optional<std::string> data;
  bool answered = false;
  PollUntil(
      [&] {
        XEvent event;
        // Takes only the notice meant for this window and never blocks, so PollUntil keeps control
        // of the time.
        if (!XCheckTypedWindowEvent(display_, requestor, SelectionNotify, &event)) return false;
        answered = true;
        if (event.xselection.property == None) return true;
        Atom type;
        int format;
        unsigned long items, left;
        unsigned char* bytes = nullptr;
        if (XGetWindowProperty(display_, requestor, property, 0, 1 << 24, True, AnyPropertyType,
                               &type, &format, &items, &left, &bytes) != Success)
          return true;
        if (type != XInternAtom(display_, "INCR", False)) {
          // The list of formats on offer comes as atoms, which are turned into names, one on each
          // line.
          if (target == "TARGETS" && format == 32) {
            std::string names;
            for (unsigned long i = 0; i < items; ++i) {
              char* name = XGetAtomName(display_, reinterpret_cast<Atom*>(bytes)[i]);
              if (name != nullptr) names += std::string(name) + "\n";
              XFree(name);
            }
            data = names;
          } else {
            data = std::string(reinterpret_cast<char*>(bytes), items * (format / 8));
          }
        }
        if (bytes != nullptr) XFree(bytes);
        return true;
      },
      timeout);
  XDestroyWindow(display_, requestor);
  return answered ? data : std::nullopt;
}

XWindowId XSession::ShowBlackDialog(const ScreenRect& place) {
  ::Window window = XCreateSimpleWindow(
      display_, DefaultRootWindow(display_), place.x, place.y, static_cast<unsigned>(place.width),
      static_cast<unsigned>(place.height), 0, BlackPixel(display_, 0), BlackPixel(display_, 0));
  // The type is set before the window is mapped, because window managers decide how to treat a
  // window when it is mapped.
  Atom type = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
  Atom dialog = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(display_, window, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&dialog), 1);
  XSizeHints hints{};
  // Marks the place and size as chosen by the user, which asks the window manager to keep them
  // instead of placing the window itself.
  hints.flags = PPosition | PSize | USPosition | USSize;
  hints.x = place.x;
  hints.y = place.y;
  hints.width = place.width;
  hints.height = place.height;
  XSetWMNormalHints(display_, window, &hints);
  // This sets WM_NAME and not _NET_WM_NAME, so TitleOf finds no title on this window; callers keep
  // the returned id.
  XStoreName(display_, window, "black dialog");
  XMapRaised(display_, window);
  XFlush(display_);
  return window;
}

void XSession::DestroyWindow(XWindowId window) {
  XDestroyWindow(display_, window);
  XFlush(display_);
}
