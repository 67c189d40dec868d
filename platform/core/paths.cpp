// SPDX-License-Identifier: MIT
#include "platform/core/paths.h"

PathParts SplitPathAt(const std::string& path, const char* separators) {
  size_t separator = path.find_last_of(separators);
  if (separator == std::string::npos) return {"", path};
  return {path.substr(0, separator + 1), path.substr(separator + 1)};
}

std::string FolderOfPath(const std::string& path) {
  std::string folder = SplitPathAt(path).folder;
  if (folder.size() > 1) folder.pop_back();
  return folder;
}
