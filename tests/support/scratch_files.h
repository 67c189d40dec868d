// Files that the end-to-end tests write: all in the test program's folder.
#pragma once

#include <string>

#include "tests/support/pictures.h"

inline std::string ScratchPath(const std::string& name) {
  return TestFolder() + "/" + name;
}
