// SPDX-License-Identifier: MIT
// Files that the end-to-end tests write: all in the test program's folder.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/pictures.h"

inline std::string ScratchPath(const std::string& name) {
  return TestFolder() + "/" + name;
}

// Writes the bytes as the file `name` in the test folder; its path.
inline std::string WriteScratchFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = ScratchPath(name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  return path;
}
