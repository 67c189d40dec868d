// SPDX-License-Identifier: MIT
#include "cli/bmp_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/memory.h"
#include "platform/core/paths.h"

namespace {

constexpr size_t FILE_HEADER_SIZE = 14;
constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

void PutLittleEndian(uint8_t* p, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The file header for an image block of `block_size` bytes whose rows start at `pixels`.
std::vector<uint8_t> FileHeader(size_t block_size, uint32_t pixels) {
  std::vector<uint8_t> header(FILE_HEADER_SIZE, 0);
  header[0] = 'B';
  header[1] = 'M';
  PutLittleEndian(&header[2], static_cast<uint32_t>(FILE_HEADER_SIZE + block_size), 4);
  PutLittleEndian(&header[10], static_cast<uint32_t>(FILE_HEADER_SIZE + pixels), 4);
  return header;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t written = write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

bool WriteImage(int fd, HGLOBAL image) {
  const auto* block = static_cast<const uint8_t*>(GlobalLock(image));
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block);
  uint32_t pixels = DibPixelsOffset(*header);
  size_t block_size = pixels + size_t{header->biSizeImage};
  std::vector<uint8_t> file_header = FileHeader(block_size, pixels);
  bool ok = WriteAll(fd, file_header.data(), file_header.size()) && WriteAll(fd, block, block_size);
  GlobalUnlock(image);
  return ok;
}

std::string FailureText(const std::string& path, int failure) {
  return "Can't write " + path + ": " + std::strerror(failure) + "\n";
}

// The folder the file is to be written in, where its temporary file goes.
std::string FolderOf(const std::string& path) {
  std::string folder = FolderOfPath(path);
  return folder.empty() ? "." : folder;
}

// The file that writing to `path` writes: the target of a symbolic link (followed to its end,
// also where the target does not exist yet), else `path` itself.
std::string WrittenFile(const std::string& path) {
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

// The temporary file while it exists, for the signal handler to remove.
char pending_temporary[4096];
struct sigaction previous_actions[3];

void RemovePendingAndEnd(int signal) {
  if (pending_temporary[0] != '\0') unlink(pending_temporary);
  // As the signal would have ended the program, with its status.
  for (size_t i = 0; i < 3; ++i)
    if (ENDING_SIGNALS[i] == signal) sigaction(signal, &previous_actions[i], nullptr);
  raise(signal);
}

// While a temporary file exists, an ending signal removes it before the program ends.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& folder) : path_(folder + "/.kestrix-XXXXXX") {
    if (path_.size() >= sizeof pending_temporary) {
      errno = ENAMETOOLONG;
      return;
    }
    sigset_t blocked, old;
    sigemptyset(&blocked);
    for (int signal : ENDING_SIGNALS) sigaddset(&blocked, signal);
    sigprocmask(SIG_BLOCK, &blocked, &old);
    fd_ = mkstemp(path_.data());
    made_ = fd_ >= 0;
    if (made_) {
      std::memcpy(pending_temporary, path_.c_str(), path_.size() + 1);
      struct sigaction action {};
      action.sa_handler = RemovePendingAndEnd;
      sigemptyset(&action.sa_mask);
      for (size_t i = 0; i < 3; ++i) sigaction(ENDING_SIGNALS[i], &action, &previous_actions[i]);
    }
    int failure = errno;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    errno = failure;
  }
  ~TemporaryFile() {
    if (fd_ >= 0) close(fd_);
    if (made_ && !kept_) unlink(path_.c_str());
    Forget();
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Renamed into place: it is no longer the temporary file's to remove.
  void Kept() {
    kept_ = true;
    Forget();
  }
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  void Forget() {
    if (pending_temporary[0] == '\0') return;
    pending_temporary[0] = '\0';
    for (size_t i = 0; i < 3; ++i) sigaction(ENDING_SIGNALS[i], &previous_actions[i], nullptr);
  }
  std::string path_;
  int fd_ = -1;
  bool made_ = false;
  bool kept_ = false;
};

bool WriteInPlace(HGLOBAL image, const std::string& file, const std::string& shown,
                  std::string* error) {
  int fd = open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool ok = fd >= 0 && WriteImage(fd, image);
  int failure = errno;
  if (fd >= 0 && close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (!ok) *error = FailureText(shown, failure);
  return ok;
}

// Through a temporary file renamed over `file`, keeping the permissions and the owner of the old
// file, `old` (null: none). Where the folder takes no new file, an old file is written in place.
bool WriteThroughTemporary(HGLOBAL image, const std::string& file, const struct stat* old,
                           const std::string& shown, std::string* error) {
  TemporaryFile temporary(FolderOf(file));
  if (temporary.fd() < 0) {
    int failure = errno;
    // A file that may be written, in a folder that may not: the file itself.
    bool folder_closed = failure == EACCES || failure == EPERM || failure == EROFS;
    if (old != nullptr && folder_closed) return WriteInPlace(image, file, shown, error);
    *error = FailureText(shown, failure);
    return false;
  }
  bool ok;
  if (old != nullptr) {
    ok = fchmod(temporary.fd(), old->st_mode & 07777) == 0;
    // Given to the old file's owner and group where this process may; a file of another's that
    // this process may write becomes its own otherwise, as a copy would.
    [[maybe_unused]] int owned = fchown(temporary.fd(), old->st_uid, old->st_gid);
  } else {
    // mkstemp makes the file private; a new picture gets the usual permissions.
    mode_t mask = umask(0);
    umask(mask);
    ok = fchmod(temporary.fd(), 0666 & ~mask) == 0;
  }
  ok = ok && WriteImage(temporary.fd(), image) && fsync(temporary.fd()) == 0;
  int failure = errno;
  if (!temporary.Close() && ok) {
    ok = false;
    failure = errno;
  }
  if (ok && rename(temporary.path().c_str(), file.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (ok) {
    temporary.Kept();
    return true;
  }
  *error = FailureText(shown, failure);
  return false;
}

}  // namespace

bool WriteBmpFile(HGLOBAL image, const std::string& path, std::string* error) {
  if (path == "-") {
    if (WriteImage(STDOUT_FILENO, image)) return true;
    *error = FailureText("standard output", errno);
    return false;
  }
  std::string file = WrittenFile(path);
  struct stat old;
  if (stat(file.c_str(), &old) != 0) {
    if (errno != ENOENT) {
      *error = FailureText(path, errno);
      return false;
    }
    return WriteThroughTemporary(image, file, nullptr, path, error);
  }
  if (S_ISDIR(old.st_mode)) {
    *error = FailureText(path, EISDIR);
    return false;
  }
  // Devices and pipes (/dev/null, a FIFO) are written in place: there is nothing to rename over.
  if (!S_ISREG(old.st_mode)) return WriteInPlace(image, file, path, error);
  // What the user may not write is not replaced.
  if (access(file.c_str(), W_OK) != 0) {
    *error = FailureText(path, errno);
    return false;
  }
  // A rename would leave the other names of the file with the old picture.
  if (old.st_nlink > 1) return WriteInPlace(image, file, path, error);
  return WriteThroughTemporary(image, file, &old, path, error);
}
