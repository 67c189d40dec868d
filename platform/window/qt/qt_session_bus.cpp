// SPDX-License-Identifier: MIT
// Where no message bus runs for the user, Qt's D-Bus support would have libdbus start one
// (its X11 autolaunch: a folder under ~/.dbus/ and a dbus-daemon left running after the viewer
// ends). Nothing the viewer does needs a bus that it has to start, so it then uses none.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/window/qt/qt_backend.h"

void KeepSessionBusFromStarting() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
  // The bus of the user's session where systemd or a desktop runs one, in the runtime folder.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0]) {
    struct stat info;
    std::string socket = std::string(runtime) + "/bus";
    if (stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return;
  }
  // libdbus's address that never connects, and so never starts a bus.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}
