// SPDX-License-Identifier: MIT
// The Qt application: starting it, its event loop as the window layer's input, and the
// system metrics and colours of the real screen and style.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTimer>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/window/backend.h"
#include "platform/window/qt/qt_backend.h"
#include "platform/window/qt/qt_window_manager.h"
#include "platform/window/start.h"
#include "platform/window/user_input.h"

namespace {

QApplication* application = nullptr;

// The window manager's frame around the main window, once it has one, in the screen's pixels: as
// the window manager announces it where it does (exact at any scale), else from Qt's logical
// frame. A full-screen window has none, and none for a while after it leaves full screen, until
// the window manager frames it again: the frame it had last stands for its frame meanwhile.
FrameExtents MainFrameMargins() {
  static FrameExtents framed;
  FrameExtents margins;
  TopLevelWidget* top = MainTopLevel();
  if (top == nullptr || !top->isVisible()) return margins;
  if (top->window->full_screen || top->isFullScreen()) return framed;
  QRect frame = top->frameGeometry(), inner = top->geometry();
  if (frame == inner) return framed;
  if (!AnnouncedFrameExtents(top, &margins)) {
    frame = ToScreen(frame);
    inner = ToScreen(inner);
    margins.left = std::max(inner.left() - frame.left(), 0);
    margins.top = std::max(inner.top() - frame.top(), 0);
    margins.right = std::max(frame.right() - inner.right(), 0);
    margins.bottom = std::max(frame.bottom() - inner.bottom(), 0);
  }
  framed = margins;
  return margins;
}

// The smallest size inside the main window's frame: its whole menu bar.
QSize MinimumInnerSize() {
  TopLevelWidget* top = MainTopLevel();
  return top ? QSize(ToScreen(top->minimumWidth()), ToScreen(top->minimumHeight())) : QSize(0, 0);
}

QScreen* MainScreen() {
  return MainTopLevel() ? MainTopLevel()->screen() : QGuiApplication::primaryScreen();
}

// The screen in its own pixels.
QRect ScreenGeometry() {
  QScreen* screen = MainScreen();
  return screen ? ToScreenWithin(screen->geometry()) : QRect(0, 0, 640, 480);
}

// The signals that end the program, turned into a request to close through a pipe, which the
// event loop watches; the handler itself only writes a byte.
int signal_pipe[2] = {-1, -1};

void SignalArrived(int) {
  int saved = errno;
  char byte = 1;
  [[maybe_unused]] ssize_t written = write(signal_pipe[1], &byte, 1);
  errno = saved;
}

void WatchEndingSignals() {
  if (pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, application);
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char bytes[16];
    while (read(signal_pipe[0], bytes, sizeof bytes) > 0) {
    }
    UserAskedToQuit();
  });
  struct sigaction action {};
  action.sa_handler = SignalArrived;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

// Qt's own file dialog keeps its history, last folder and view in QSettings (QtProject.conf
// under the user's configuration) and reads them back next time; the viewer keeps nothing of
// the kind between runs. Qt's settings go where nothing can be made (no folder can be created
// in /proc), so every write fails quietly and every read finds nothing.
void NoQtSettings() {
  const QString nowhere = QStringLiteral("/proc/kestrix-keeps-no-qt-settings");
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
      QSettings::setPath(format, scope, nowhere);
}

}  // namespace

bool StartPlatform(int* argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("QT_QPA_PLATFORM") == nullptr) {
    std::fputs("kestrix: no display to show the window on (DISPLAY is not set)\n", stderr);
    return false;
  }
  QApplication::setApplicationName("kestrix");
  QApplication::setDesktopFileName(KESTRIX_APP_ID);
  NoQtSettings();
  KeepSessionBusFromStarting();
  application = new QApplication(*argc, argv);
  application->setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(IconNamed("kestrix"));
  WatchEndingSignals();
  return true;
}

void StopPlatform() {
  TakeThreadMessages(false);
  // Qt's Wayland plugin can wait for ever as it tears its connection down (its event thread,
  // blocked in reading, is never woken to end), most often on a busy machine: on Wayland the
  // windows are already gone and the process's end releases the rest.
  if (QGuiApplication::platformName().startsWith("wayland")) return;
  delete application;
  application = nullptr;
}

int MenuBarHeight() {
  static int height = [] {
    QMenuBar bar;
    bar.addMenu("&File");
    return bar.sizeHint().height();
  }();
  return height;
}

int BackendSystemMetric(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return ScreenGeometry().width();
    case SM_CYSCREEN:
      return ScreenGeometry().height();
    case SM_CXFRAME: {
      FrameExtents margins = MainFrameMargins();
      return (margins.left + margins.right) / 2;
    }
    case SM_CYFRAME:
      return MainFrameMargins().bottom;
    case SM_CYCAPTION: {
      FrameExtents margins = MainFrameMargins();
      return std::max(margins.top - margins.bottom, 0);
    }
    case SM_CYMENU:
      return ToScreen(MenuBarHeight());
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return ToScreen(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    case SM_CXMIN:
      return MinimumInnerSize().width() + 2 * BackendSystemMetric(SM_CXFRAME);
    case SM_CYMIN:
      return MinimumInnerSize().height() + BackendSystemMetric(SM_CYCAPTION) +
             2 * BackendSystemMetric(SM_CYFRAME);
    default:
      return 0;
  }
}

RECT BackendWorkArea() {
  QScreen* screen = MainScreen();
  QRect area = screen ? ToScreenWithin(screen->availableGeometry()) : ScreenGeometry();
  return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

DWORD BackendSysColor(int index) {
  if (index == COLOR_WINDOW) return QApplication::palette().color(QPalette::Base).rgb() & 0xFFFFFF;
  return 0;
}

void BackendTimerChanged(HWND window, UINT id, UINT milliseconds) {
  // Each timer of the window layer is a repeating QTimer, made when it is first set.
  static std::map<std::pair<HWND, UINT>, QTimer*> timers;
  auto key = std::pair{window, id};
  auto found = timers.find(key);
  if (milliseconds == 0) {
    if (found != timers.end()) {
      delete found->second;
      timers.erase(found);
    }
    return;
  }
  if (found == timers.end()) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [window, id] { TimerElapsed(window, id); });
    found = timers.emplace(key, timer).first;
  }
  found->second->start(static_cast<int>(milliseconds));
}

namespace {

// Whether a post from a thread may still wake the application, which ends with StopPlatform.
std::mutex wake_lock;
bool waking = true;

}  // namespace

void BackendThreadPosted(uint64_t, ThreadPost) {
  std::lock_guard<std::mutex> hold(wake_lock);
  // Any event wakes the loop's wait; the window layer then takes the message itself.
  if (waking && application != nullptr)
    QCoreApplication::postEvent(application, new QEvent(QEvent::User));
}

void BackendThreadPostsTaken(bool taken) {
  std::lock_guard<std::mutex> hold(wake_lock);
  waking = taken;
}

void BackendProcessPending() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool BackendWaitForInput() {
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return true;
}

bool BackendIdlePeek() {
  return false;
}
