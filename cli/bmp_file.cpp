// SPDX-License-Identifier: MIT
#include "cli/bmp_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/file_replace.h"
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

bool WriteImage(int fd, HGLOBAL image) {
  const auto* block = static_cast<const uint8_t*>(GlobalLock(image));
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block);
  uint32_t pixels = DibPixelsOffset(*header);
  size_t block_size = pixels + size_t{header->biSizeImage};
  std::vector<uint8_t> file_header = FileHeader(block_size, pixels);
  bool ok = WriteAllBytes(fd, file_header.data(), file_header.size()) &&
            WriteAllBytes(fd, block, block_size);
  GlobalUnlock(image);
  return ok;
}

std::string FailureText(const std::string& path, int failure) {
  return "Can't write " + path + ": " + std::strerror(failure) + "\n";
}

// An old file that cannot be replaced whole, and is left as it is.
std::string InPlaceText(const std::string& path, const char* why) {
  return "Can't write " + path + ": " + why +
         ", and the old file is kept (--in-place writes into it)\n";
}

// The folder the file is to be written in, where its temporary file goes.
std::string FolderOf(const std::string& path) {
  std::string folder = FolderOfPath(path);
  return folder.empty() ? "." : folder;
}

// The temporary name while the file has it, for the signal handler to remove.
char pending_temporary[4096];
struct sigaction previous_actions[3];
bool handled[3];

void RemovePendingAndEnd(int signal) {
  if (pending_temporary[0] != '\0') unlink(pending_temporary);
  // As the signal would have ended the program, with its status.
  for (size_t i = 0; i < 3; ++i)
    if (ENDING_SIGNALS[i] == signal) sigaction(signal, &previous_actions[i], nullptr);
  raise(signal);
}

// While the new picture has a temporary name, an ending signal removes it before the program
// ends. A signal that the program was started with ignored (nohup, a background job's SIGINT)
// stays ignored: it would not have ended the program.
class PendingName {
 public:
  // Makes the name `path` pending: from now until Forget, the signals remove it.
  explicit PendingName(const std::string& path) {
    if (path.size() >= sizeof pending_temporary) return;
    std::memcpy(pending_temporary, path.c_str(), path.size() + 1);
    struct sigaction action {};
    action.sa_handler = RemovePendingAndEnd;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < 3; ++i) {
      sigaction(ENDING_SIGNALS[i], nullptr, &previous_actions[i]);
      handled[i] = previous_actions[i].sa_handler != SIG_IGN;
      if (handled[i]) sigaction(ENDING_SIGNALS[i], &action, nullptr);
    }
  }
  PendingName(const PendingName&) = delete;
  PendingName& operator=(const PendingName&) = delete;
  ~PendingName() { Forget(); }
  void Forget() {
    if (pending_temporary[0] == '\0') return;
    pending_temporary[0] = '\0';
    for (size_t i = 0; i < 3; ++i)
      if (handled[i]) sigaction(ENDING_SIGNALS[i], &previous_actions[i], nullptr);
  }
};

// The ending signals held back while a name is made and made pending, so that none comes
// between the two.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal : ENDING_SIGNALS) sigaddset(&blocked, signal);
    sigprocmask(SIG_BLOCK, &blocked, &old_);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld() {
    int failure = errno;
    sigprocmask(SIG_SETMASK, &old_, nullptr);
    errno = failure;
  }

 private:
  sigset_t old_;
};

// The new picture's file in the folder of the file it is to become: unnamed where the file system
// allows it (O_TMPFILE), so that nothing is left behind whatever ends the program, and named only
// once it is complete; else under a temporary name (.kestrix-XXXXXX) that an ending signal
// removes.
class NewFile {
 public:
  explicit NewFile(const std::string& folder) : folder_(folder) {
    do {
      fd_ = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ >= 0) return;
    // A file system without unnamed files says so in one of these ways.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return;
    MakeNamed();
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    if (fd_ >= 0) close(fd_);
    if (!temporary_.empty()) unlink(temporary_.c_str());
    pending_.reset();
  }
  int fd() const { return fd_; }

  // Closes the file, complete, and gives it the name `file`, replacing any file of that name
  // whole; false with errno set where it cannot.
  bool Become(const std::string& file) {
    if (temporary_.empty() && !NameUnnamed(file)) return false;
    if (Close() != 0) return false;
    if (temporary_.empty()) return true;  // linked to its name directly
    if (rename(temporary_.c_str(), file.c_str()) != 0) return false;
    temporary_.clear();
    pending_.reset();
    return true;
  }

 private:
  int Close() {
    int fd = fd_;
    fd_ = -1;
    return close(fd);
  }

  void MakeNamed() {
    std::string path = folder_ + "/.kestrix-XXXXXX";
    if (path.size() >= sizeof pending_temporary) {
      errno = ENAMETOOLONG;
      return;
    }
    SignalsHeld held;
    fd_ = mkostemp(path.data(), O_CLOEXEC);
    if (fd_ < 0) return;
    temporary_ = path;
    pending_ = std::make_unique<PendingName>(temporary_);
  }

  // Links the unnamed file to `file` where that name is free; else to a temporary name, which
  // the rename then moves over the old file.
  bool NameUnnamed(const std::string& file) {
    std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string path = folder_ + "/.kestrix-" + RandomPart();
      SignalsHeld held;
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temporary_ = path;
        pending_ = std::make_unique<PendingName>(temporary_);
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  static std::string RandomPart() {
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint64_t seed =
        static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15u ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string part(6, 'x');
    for (char& letter : part) {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      letter = LETTERS[(seed >> 33) % (sizeof LETTERS - 1)];
    }
    return part;
  }

  std::string folder_;
  int fd_ = -1;
  std::string temporary_;  // the name it has until it becomes the file, or empty
  std::unique_ptr<PendingName> pending_;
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

// A new file made in the folder, complete and flushed to the disk, then given the name of `file`
// (the old file, `old`, null for none, replaced whole). A folder that takes no new file leaves an
// old file as it is, unless `way` asks for it to be written in place.
bool WriteWhole(HGLOBAL image, const std::string& file, const struct stat* old, WriteWay way,
                const std::string& shown, std::string* error) {
  NewFile made(FolderOf(file));
  if (made.fd() < 0) {
    int failure = errno;
    bool folder_closed = failure == EACCES || failure == EPERM || failure == EROFS;
    if (old != nullptr && folder_closed && way == WriteWay::IN_PLACE)
      return WriteInPlace(image, file, shown, error);
    *error = FailureText(shown, failure);
    if (old != nullptr && folder_closed)
      *error = InPlaceText(shown, "its folder takes no new file");
    return false;
  }
  bool ok = TakeFilePermissions(made.fd(), old) && WriteImage(made.fd(), image) &&
            fsync(made.fd()) == 0 && made.Become(file);
  if (!ok) *error = FailureText(shown, errno);
  return ok;
}

}  // namespace

bool WriteBmpFile(HGLOBAL image, const std::string& path, WriteWay way, std::string* error) {
  if (path == "-") {
    if (WriteImage(STDOUT_FILENO, image)) return true;
    *error = FailureText("standard output", errno);
    return false;
  }
  std::string file = PathWrittenThrough(path);
  struct stat old;
  if (stat(file.c_str(), &old) != 0) {
    if (errno != ENOENT) {
      *error = FailureText(path, errno);
      return false;
    }
    return WriteWhole(image, file, nullptr, way, path, error);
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
  // A new file would leave the file's other names with the old picture.
  if (old.st_nlink > 1) {
    if (way == WriteWay::IN_PLACE) return WriteInPlace(image, file, path, error);
    *error = InPlaceText(path, "it has other names (hard links)");
    return false;
  }
  return WriteWhole(image, file, &old, way, path, error);
}
