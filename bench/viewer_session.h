// SPDX-License-Identifier: MIT
// The benchmarks' X session: Xvfb at the size asked, no window manager, the programs' home
// holding a copy of the benchmark's own (its remembered choices), and the viewer started in it.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/x_session.h"

// Starts the session and the viewer (`command`) with a copy of `home` ("" or "-" for none); the
// viewer's process id, or -1 with the reason printed.
inline pid_t LaunchInSession(XSession& x, const std::string& home,
                             const std::vector<std::string>& command, int width, int height) {
  std::string error;
  if (!x.Start(WindowManager::NONE, &error, width, height)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return -1;
  }
  std::error_code ignored;
  if (!home.empty() && home != "-")
    std::filesystem::copy(home, x.Home(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing,
                          ignored);
  return x.Launch(command);
}
