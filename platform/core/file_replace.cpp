// SPDX-License-Identifier: MIT
#include "platform/core/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/paths.h"

namespace {

// The bytes written and on the disk.
bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  return WriteAllBytes(fd, bytes, size) && fsync(fd) == 0;
}

// Into the file itself: for one with other hard links.
bool WriteInPlace(const std::string& file, const uint8_t* bytes, size_t size, std::string* reason) {
  int fd = open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool written = fd >= 0 && WriteAll(fd, bytes, size);
  // Kept before close, which may overwrite errno. When open itself failed, fd is negative,
  // WriteAll is skipped and this is open's error.
  int failure = errno;
  if (fd >= 0 && close(fd) != 0 && written) {
    written = false;
    failure = errno;
  }
  if (!written) *reason = std::strerror(failure);
  return written;
}

}  // namespace

bool WriteAllBytes(int fd, const uint8_t* bytes, size_t left) {
  while (left > 0) {
    ssize_t written = write(fd, bytes, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // A short write only moves the start: after 300 of 1000 bytes the next round asks for the
    // remaining 700.
    bytes += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

bool TakeFilePermissions(int fd, const struct stat* old) {
  if (old == nullptr) {
    // The mask can be read only by setting it, so it is cleared and put back at once. A mask of
    // 022 gives 0644, where mkostemp left the file at 0600.
    mode_t mask = umask(0);
    umask(mask);
    return fchmod(fd, 0666 & ~mask) == 0;
  }
  // 07777 keeps the permission, set-ID and sticky bits and drops the file type held in st_mode.
  bool ok = fchmod(fd, old->st_mode & 07777) == 0;
  [[maybe_unused]] int owned = fchown(fd, old->st_uid, old->st_gid);
  return ok;
}

bool ReplaceWholeFile(const std::string& path, const uint8_t* bytes, size_t size,
                      ReplaceOptions options, std::string* reason) {
  namespace fs = std::filesystem;
  // Resolved first, so that the checks, the temporary file and the rename all act on the link's
  // target. Renaming over the link would replace the link itself.
  std::string target = PathWrittenThrough(path);
  struct stat old {};
  bool exists = stat(target.c_str(), &old) == 0;
  // A file the user made read-only is not replaced.
  if (access(target.c_str(), W_OK) != 0 && errno != ENOENT) {
    *reason = std::strerror(errno);
    return false;
  }
  if (exists && old.st_nlink > 1) return WriteInPlace(target, bytes, size, reason);
  if (options.make_folder) {
    // The error is not looked at: if the folder is still missing, mkostemp fails below and gives
    // the reason.
    std::error_code error;
    fs::create_directories(fs::path(target).parent_path(), error);
  }
  // Hidden, so that a folder's listing never shows it.
  PathParts parts = SplitPathAt(target);
  // In the target's own folder, because rename cannot cross file systems. For "pics/a.jpg" this is
  // "pics/.a.jpg.XXXXXX", whose six X's mkostemp replaces in place.
  std::string temporary = parts.folder + "." + parts.name + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  bool written = TakeFilePermissions(fd, exists ? &old : nullptr) && WriteAll(fd, bytes, size);
  // Set after the bytes are written, since each write moves the modification time.
  if (written && exists && options.keep_times) {
    const struct timespec times[2] = {old.st_atim, old.st_mtim};
    written = futimens(fd, times) == 0;
  }
  int failure = errno;
  if (close(fd) != 0 && written) {
    written = false;
    failure = errno;
  }
  // Reached only with the bytes synced and the descriptor closed without error. Until this
  // succeeds the target keeps its old contents, and a failure leaves just the temporary file to
  // remove.
  if (written && std::rename(temporary.c_str(), target.c_str()) != 0) {
    written = false;
    failure = errno;
  }
  if (!written) {
    std::remove(temporary.c_str());
    *reason = std::strerror(failure);
  }
  return written;
}
