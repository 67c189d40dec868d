#include "tests/shell/x_session.h"

// Xlib's macros (Status, None, Bool) come after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto POLL_STEP = std::chrono::milliseconds(50);

// Reads the display number that Xvfb writes to the pipe once it accepts clients.
std::optional<int> ReadDisplayNumber(int fd, std::chrono::milliseconds timeout) {
  std::string text;
  auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[32];
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) return std::nullopt;
    text.append(buffer, count);
    if (text.find('\n') != std::string::npos) return std::atoi(text.c_str());
  }
  return std::nullopt;
}

int ChannelValue(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = __builtin_ctzl(mask);
  unsigned long value = (pixel & mask) >> shift, top = mask >> shift;
  return static_cast<int>(value * 255 / top);
}

}  // namespace

XSession::~XSession() {
  for (pid_t pid : programs_) {
    if (kill(pid, 0) == 0) kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (display_ != nullptr) XCloseDisplay(display_);
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
  if (!runtime_folder_.empty()) rmdir(runtime_folder_.c_str());
}

std::string XSession::DisplayName() const {
  std::string name(1, ':');
  name.append(std::to_string(display_number_));
  return name;
}

bool XSession::Start(std::string* error) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) {
    *error = "no pipe";
    return false;
  }
  server_ = fork();
  if (server_ == 0) {
    close(pipe_ends[0]);
    std::string fd = std::to_string(pipe_ends[1]);
    execl(KESTRIX_XVFB_PATH, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
          "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_ends[1]);
  std::optional<int> number = ReadDisplayNumber(pipe_ends[0], std::chrono::seconds(20));
  close(pipe_ends[0]);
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
  char folder[] = "/tmp/kestrix-runtime-XXXXXX";
  if (mkdtemp(folder) != nullptr) runtime_folder_ = folder;
  return true;
}

pid_t XSession::Launch(const std::vector<std::string>& arguments) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", DisplayName().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    if (!runtime_folder_.empty()) setenv("XDG_RUNTIME_DIR", runtime_folder_.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execve(argv[0], argv.data(), environ);
    _exit(127);
  }
  if (pid > 0) programs_.push_back(pid);
  return pid;
}

std::optional<int> XSession::WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::erase(programs_, pid);
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(POLL_STEP);
  }
  return std::nullopt;
}

std::string XSession::TitleOf(XWindowId window) {
  Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display_, window, name, 0, 4096, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return title;
}

std::vector<TopWindow> XSession::TopLevelWindows() {
  std::vector<TopWindow> windows;
  ::Window root_return, parent;
  ::Window* children = nullptr;
  unsigned count = 0;
  XSync(display_, False);
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count))
    return windows;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, children[i], &attributes) ||
        attributes.map_state != IsViewable)
      continue;
    windows.push_back({children[i], TitleOf(children[i]), attributes.x, attributes.y,
                       attributes.width, attributes.height});
  }
  if (children != nullptr) XFree(children);
  return windows;
}

std::optional<TopWindow> XSession::WaitForWindow(const std::string& title,
                                                 std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    for (const TopWindow& window : TopLevelWindows())
      if (window.title == title) return window;
    std::this_thread::sleep_for(POLL_STEP);
  }
  return std::nullopt;
}

QImage XSession::Grab(int x, int y, int width, int height) {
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
