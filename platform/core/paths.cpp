// SPDX-License-Identifier: MIT
#include "platform/core/paths.h"

#include <filesystem>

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

std::string AbsolutePath(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty()) return path;
  std::error_code error;
  fs::path absolute =
      fs::path(path).is_absolute() ? fs::path(path) : fs::current_path(error) / path;
  if (error) return path;
  return absolute.lexically_normal().string();
}

std::string PathWrittenThrough(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path file = path;
  for (int links = 0; links < 40 && fs::is_symlink(fs::symlink_status(file, error)); ++links) {
    fs::path target = fs::read_symlink(file, error);
    if (error) break;
    file = target.is_absolute() ? target : file.parent_path() / target;
  }
  return file.string();
}
