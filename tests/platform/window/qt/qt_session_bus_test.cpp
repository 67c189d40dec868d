// SPDX-License-Identifier: MIT
// No message bus is started for the viewer: where the user has none, the address says so; a bus
// that runs (its address given, or its socket in the runtime folder) is left to Qt.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/window/qt/qt_backend.h"

namespace {

std::string AddressAfter(const char* address, const char* runtime) {
  if (address) {
    setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
  } else {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  if (runtime) {
    setenv("XDG_RUNTIME_DIR", runtime, 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
  KeepSessionBusFromStarting();
  const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return now ? now : "(none)";
}

TEST(SessionBus, IsNeverStartedForTheViewer) {
  char folder[] = "/tmp/kestrix-runtime-test-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string with_bus = std::string(folder) + "/with-bus", empty = std::string(folder) + "/empty";
  std::filesystem::create_directories(with_bus);
  std::filesystem::create_directories(empty);
  int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socket_path = with_bus + "/bus";
  socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  EXPECT_EQ(AddressAfter("unix:path=/run/user/1000/bus", nullptr), "unix:path=/run/user/1000/bus");
  EXPECT_EQ(AddressAfter(nullptr, with_bus.c_str()), "(none)") << "Qt finds the session's bus";
  EXPECT_EQ(AddressAfter(nullptr, empty.c_str()), "disabled:");
  EXPECT_EQ(AddressAfter(nullptr, nullptr), "disabled:");

  close(listening);
  std::filesystem::remove_all(folder);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
