// SPDX-License-Identifier: MIT
// Whether a window manager or compositor looks after the windows. On X11 a window manager
// announces itself with a check window on the root (_NET_SUPPORTING_WM_CHECK); on Wayland the
// compositor always does.
#include <QGuiApplication>

#include "platform/window/qt/qt_window_manager.h"

// Xlib last: its macros (Bool, Status, None) clash with Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool WindowManagerRunning() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return QGuiApplication::platformName() != "offscreen";
  Display* display = x11->display();
  if (display == nullptr) return true;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool running = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                    XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                 data != nullptr && count == 1 && format == 32;
  if (data != nullptr) XFree(data);
  return running;
}
