// SPDX-License-Identifier: MIT
// Whether a window manager or compositor looks after the windows, and the frames it gives them.
// On X11 a window manager announces itself with a check window on the root
// (_NET_SUPPORTING_WM_CHECK); on Wayland the compositor always does.
#include <QGuiApplication>
#include <QWidget>
#include <vector>

#include "platform/window/qt/qt_window_manager.h"

// Xlib last: its macros (Bool, Status, None) clash with Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The 32-bit items of a window's property of this type (at most `count`), as Xlib hands them
// over, as longs; empty when it has none.
std::vector<unsigned long> PropertyItems(Display* display, Window window, const char* name,
                                         Atom type, long count) {
  std::vector<unsigned long> items;
  Atom property = XInternAtom(display, name, True);
  if (property == None) return items;
  Atom actual;
  int format = 0;
  unsigned long found = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, count, False, type, &actual, &format, &found,
                         &after, &data) == Success &&
      data != nullptr && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + found);
  }
  if (data != nullptr) XFree(data);
  return items;
}

Display* XDisplay() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->display() : nullptr;
}

}  // namespace

bool WindowManagerRunning() {
  if (qApp->nativeInterface<QNativeInterface::QX11Application>() == nullptr)
    return QGuiApplication::platformName() != "offscreen";
  Display* display = XDisplay();
  if (display == nullptr) return true;
  return PropertyItems(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW,
                       1)
             .size() == 1;
}

bool AnnouncedFrameExtents(QWidget* top_level, FrameExtents* extents) {
  Display* display = XDisplay();
  if (display == nullptr || top_level == nullptr) return false;
  // left, right, top, bottom
  std::vector<unsigned long> items = PropertyItems(display, static_cast<Window>(top_level->winId()),
                                                   "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
  if (items.size() != 4) return false;
  *extents = {static_cast<int>(items[0]), static_cast<int>(items[1]), static_cast<int>(items[2]),
              static_cast<int>(items[3])};
  return true;
}
