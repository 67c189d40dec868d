// SPDX-License-Identifier: MIT
// Each trash folder holds files/ (the files, under a name unique there) and info/ (for each, a
// NAME.trashinfo with the original path and the time of deletion). The info file is made first,
// with O_EXCL so that two programs never take one name, then the file is moved into files/ by a
// rename that never replaces a file there (one left without its info file by another program);
// a move that fails takes the info file back, and a name taken in files/ moves on to the next.
#include "platform/core/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr int MOST_NAME_TRIES = 10000;

std::string ErrorText(int error) {
  return std::strerror(error);
}

// The home trash: $XDG_DATA_HOME/Trash, ~/.local/share/Trash by default.
std::string HomeTrash() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/Trash";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return "";
  return std::string(home) + "/.local/share/Trash";
}

// The device of the nearest folder of `path` that exists.
bool DeviceOf(fs::path path, dev_t* device) {
  struct stat info;
  while (!path.empty()) {
    if (stat(path.c_str(), &info) == 0) {
      *device = info.st_dev;
      return true;
    }
    if (path == path.parent_path()) break;
    path = path.parent_path();
  }
  return false;
}

// The top folder of the file system that holds `path`: its highest folder on the same device.
fs::path TopOf(const fs::path& path, dev_t device) {
  fs::path top = path.parent_path();
  struct stat info;
  while (top.has_parent_path() && top != top.parent_path() &&
         stat(top.parent_path().c_str(), &info) == 0 && info.st_dev == device)
    top = top.parent_path();
  return top;
}

bool MakeFolder(const fs::path& folder) {
  if (mkdir(folder.c_str(), 0700) == 0) return true;
  struct stat info;
  return errno == EEXIST && lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The file system's own trash for the user: $top/.Trash/UID where the administrator made
// $top/.Trash (a real folder with the sticky bit), else $top/.Trash-UID.
fs::path TopTrash(const fs::path& top) {
  std::string uid = std::to_string(getuid());
  fs::path shared = top / ".Trash";
  struct stat info;
  if (lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) &&
      MakeFolder(shared / uid))
    return shared / uid;
  return top / (".Trash-" + uid);
}

// The path as a trashinfo file writes it: every byte beyond the unreserved ones and '/' as %XX.
std::string Escaped(const std::string& path) {
  static const char* const HEX = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-_.~!*'()", c) != nullptr) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

std::string DeletionDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// The name of the attempt-th try: NAME, then NAME.2.EXT, NAME.3.EXT...
std::string Candidate(const std::string& name, int attempt) {
  if (attempt == 1) return name;
  fs::path stem = fs::path(name).stem(), extension = fs::path(name).extension();
  return stem.string() + "." + std::to_string(attempt) + extension.string();
}

// Makes the info file, which must not exist yet (EEXIST: the name is taken); false with errno.
bool WriteInfoFile(const fs::path& info, const std::string& contents) {
  int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool written =
      write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
  int failure = errno;
  if (close(fd) != 0 || !written) {
    unlink(info.c_str());
    errno = written ? EIO : failure;
    return false;
  }
  return true;
}

// Moves the file to `to`, which must not exist (EEXIST: a file of that name is there, such as
// one that another program left in files/ without its info file); false with errno. Where the
// file system has no rename that refuses to replace, a hard link and an unlink serve, which
// refuse too.
bool MoveWithoutReplacing(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(from, to) != 0) return false;
  if (unlink(from) == 0) return true;
  int failure = errno;
  unlink(to);
  errno = failure;
  return false;
}

// Moves the file into files/ under a name taken in neither files/ nor info/, with its info file
// made first; false with the reason in `error`.
bool MoveIn(const fs::path& trash, const fs::path& file, const std::string& shown,
            std::string* error) {
  std::string contents =
      "[Trash Info]\nPath=" + Escaped(shown) + "\nDeletionDate=" + DeletionDate() + "\n";
  std::string name = file.filename().string();
  for (int attempt = 1; attempt <= MOST_NAME_TRIES; ++attempt) {
    std::string candidate = Candidate(name, attempt);
    fs::path info = trash / "info" / (candidate + ".trashinfo");
    if (!WriteInfoFile(info, contents)) {
      if (errno == EEXIST) continue;
      *error = "the trash cannot be written (" + ErrorText(errno) + ")";
      return false;
    }
    if (MoveWithoutReplacing(file.c_str(), (trash / "files" / candidate).c_str())) return true;
    int failure = errno;
    unlink(info.c_str());
    if (failure != EEXIST) {
      *error = ErrorText(failure);
      return false;
    }
  }
  *error = "the trash cannot be written (" + ErrorText(EEXIST) + ")";
  return false;
}

}  // namespace

bool MoveToTrash(const std::string& path, std::string* error) {
  std::error_code code;
  fs::path absolute = fs::absolute(path, code).lexically_normal();
  struct stat file;
  if (code || lstat(absolute.c_str(), &file) != 0) {
    *error = code ? code.message() : ErrorText(errno);
    return false;
  }
  // The home trash serves the home's file system; any other has a trash of its own, whose info
  // files name the file from the file system's top.
  std::string home = HomeTrash();
  dev_t home_device;
  fs::path trash;
  std::string shown = absolute.string();
  if (!home.empty() && DeviceOf(home, &home_device) && home_device == file.st_dev) {
    trash = home;
    fs::create_directories(trash.parent_path(), code);
  } else {
    fs::path top = TopOf(absolute, file.st_dev);
    trash = TopTrash(top);
    shown = absolute.lexically_relative(top).string();
  }
  if (trash.empty() || !MakeFolder(trash) || !MakeFolder(trash / "files") ||
      !MakeFolder(trash / "info")) {
    *error = "the trash cannot be reached (" + ErrorText(errno) + ")";
    return false;
  }
  return MoveIn(trash, absolute, shown, error);
}
