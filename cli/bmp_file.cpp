#include "cli/bmp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/memory.h"
#include "platform/core/paths.h"

namespace {

constexpr size_t FILE_HEADER_SIZE = 14;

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

// The folder the file is to be written in, where its temporary file goes.
std::string FolderOf(const std::string& path) {
  std::string folder = FolderOfPath(path);
  return folder.empty() ? "." : folder;
}

std::string FailureText(const std::string& path, int failure) {
  return "Can't write " + path + ": " + std::strerror(failure) + "\n";
}

// Devices and pipes (/dev/null, a FIFO) are written in place: there is nothing to rename over.
bool IsSpecialFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

bool WriteInPlace(HGLOBAL image, const std::string& path, std::string* error) {
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  bool ok = fd >= 0 && WriteImage(fd, image);
  int failure = errno;
  if (fd >= 0 && close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (!ok) *error = FailureText(path, failure);
  return ok;
}

}  // namespace

bool WriteBmpFile(HGLOBAL image, const std::string& path, std::string* error) {
  if (path == "-") {
    if (WriteImage(STDOUT_FILENO, image)) return true;
    *error = FailureText("standard output", errno);
    return false;
  }
  if (IsSpecialFile(path)) return WriteInPlace(image, path, error);
  std::string temporary = FolderOf(path) + "/.kestrix-XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) {
    *error = FailureText(path, errno);
    return false;
  }
  // mkstemp makes the file private; a picture gets the usual permissions.
  mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0 && WriteImage(fd, image);
  int failure = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (ok) return true;
  unlink(temporary.c_str());
  *error = FailureText(path, failure);
  return false;
}
