// SPDX-License-Identifier: MIT
#include "platform/core/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

struct InputFile {
  std::FILE* stream;           // the file on disk, or null for a memory file
  const unsigned char* bytes;  // a memory file's bytes
  size_t size;
  size_t position;
  std::unique_ptr<char[]> stream_buffer;  // the stream's, until it is closed
};

namespace {

// Files are opened on any thread (a picture read in the background).
std::atomic<long> files_open{0};

struct MemoryFile {
  const void* bytes;
  size_t size;
};

std::mutex memory_files_lock;

std::map<std::string, MemoryFile>& MemoryFiles() {
  static std::map<std::string, MemoryFile> files;
  return files;
}

// Large pieces beneath the decoder's 1000-byte reads keep the number of system calls low.
constexpr size_t STREAM_BUFFER_SIZE = 1 << 16;

std::atomic<bool> regular_files_only{false};

// The files held by the test hook, and the calls held now.
struct HeldFiles {
  std::mutex lock;
  std::condition_variable released;
  std::set<std::string> paths;
  int held = 0;
} held_files;

// Waits while `path` is held.
void WaitWhileHeld(const char* path) {
  std::unique_lock<std::mutex> hold(held_files.lock);
  if (held_files.paths.count(path) == 0) return;
  ++held_files.held;
  held_files.released.wait(hold, [path] { return held_files.paths.count(path) == 0; });
  --held_files.held;
}

FileStamp StampOf(const struct stat& info) {
  return FileStamp{static_cast<uint64_t>(info.st_ino),
                   static_cast<uint64_t>(info.st_dev),
                   static_cast<uint64_t>(info.st_size),
                   info.st_mtim.tv_sec,
                   info.st_mtim.tv_nsec,
                   info.st_ctim.tv_sec,
                   info.st_ctim.tv_nsec};
}

InputFile* OpenDiskFile(const char* path) {
  WaitWhileHeld(path);
  // Regular files only: a FIFO's open returns at once, with no writer, and is then refused.
  const bool only_regular = regular_files_only.load(std::memory_order_relaxed);
  int fd;
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC | (only_regular ? O_NONBLOCK : 0));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) ||
      (only_regular &&
       (!S_ISREG(info.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0))) {
    close(fd);
    return nullptr;
  }
  std::FILE* stream = fdopen(fd, "rb");
  if (stream == nullptr) {
    close(fd);
    return nullptr;
  }
  // The buffer is given: without one, the C library keeps the size of a disk block (4 KiB).
  auto* file = new InputFile{stream, nullptr, 0, 0,
                             std::make_unique_for_overwrite<char[]>(STREAM_BUFFER_SIZE)};
  std::setvbuf(stream, file->stream_buffer.get(), _IOFBF, STREAM_BUFFER_SIZE);
  return file;
}

}  // namespace

InputFile* OpenInputFile(const char* path) {
  InputFile* file = nullptr;
  {
    std::lock_guard<std::mutex> hold(memory_files_lock);
    auto found = MemoryFiles().find(path);
    if (found != MemoryFiles().end())
      file = new InputFile{nullptr, static_cast<const unsigned char*>(found->second.bytes),
                           found->second.size, 0, nullptr};
  }
  if (file == nullptr) file = OpenDiskFile(path);
  if (file != nullptr) ++files_open;
  return file;
}

size_t ReadInputFile(InputFile* file, void* buffer, size_t count) {
  if (file->stream != nullptr) return std::fread(buffer, 1, count, file->stream);
  size_t available = file->size - file->position;
  size_t taken = count < available ? count : available;
  if (taken > 0) std::memcpy(buffer, file->bytes + file->position, taken);
  file->position += taken;
  return taken;
}

bool SeekInputFile(InputFile* file, uint64_t offset) {
  if (file->stream != nullptr) {
    return offset <= INT64_MAX && fseeko(file->stream, static_cast<off_t>(offset), SEEK_SET) == 0;
  }
  if (offset > file->size) return false;
  file->position = static_cast<size_t>(offset);
  return true;
}

size_t ReadInputFileAt(const InputFile* file, uint64_t offset, void* buffer, size_t count) {
  if (file->stream == nullptr) {
    if (offset >= file->size) return 0;
    size_t available = file->size - static_cast<size_t>(offset);
    size_t taken = count < available ? count : available;
    std::memcpy(buffer, file->bytes + offset, taken);
    return taken;
  }
  int fd = fileno(file->stream);
  size_t got = 0;
  while (got < count && offset + got <= INT64_MAX) {
    ssize_t n =
        pread(fd, static_cast<char*>(buffer) + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

uint64_t InputFileSize(const InputFile* file) {
  if (file->stream == nullptr) return file->size;
  struct stat info;
  if (fstat(fileno(file->stream), &info) != 0 || info.st_size < 0) return 0;
  return static_cast<uint64_t>(info.st_size);
}

void CloseInputFile(InputFile* file) {
  if (file == nullptr) return;
  if (file->stream != nullptr) std::fclose(file->stream);
  delete file;
  --files_open;
}

bool StampFile(const char* path, FileStamp* stamp) {
  {
    std::lock_guard<std::mutex> hold(memory_files_lock);
    auto found = MemoryFiles().find(path);
    if (found != MemoryFiles().end()) {
      *stamp = FileStamp{reinterpret_cast<uintptr_t>(found->second.bytes), 0, found->second.size};
      return true;
    }
  }
  WaitWhileHeld(path);
  struct stat info;
  if (stat(path, &info) != 0) return false;
  *stamp = StampOf(info);
  return true;
}

bool StampOpenFile(const InputFile* file, FileStamp* stamp) {
  if (file->stream == nullptr) {
    *stamp = FileStamp{reinterpret_cast<uintptr_t>(file->bytes), 0, file->size};
    return true;
  }
  struct stat info;
  if (fstat(fileno(file->stream), &info) != 0) return false;
  *stamp = StampOf(info);
  return true;
}

void OpenOnlyRegularFiles(bool only) {
  regular_files_only.store(only, std::memory_order_relaxed);
}

void HoldFile(const char* path) {
  std::lock_guard<std::mutex> hold(held_files.lock);
  held_files.paths.insert(path);
}

void ReleaseHeldFiles() {
  {
    std::lock_guard<std::mutex> hold(held_files.lock);
    held_files.paths.clear();
  }
  held_files.released.notify_all();
}

int FileOperationsHeld() {
  std::lock_guard<std::mutex> hold(held_files.lock);
  return held_files.held;
}

long InputFilesOpen() {
  return files_open;
}

void RegisterMemoryFile(const char* path, const void* bytes, size_t size) {
  std::lock_guard<std::mutex> hold(memory_files_lock);
  MemoryFiles()[path] = MemoryFile{bytes, size};
}

void ForgetMemoryFile(const char* path) {
  std::lock_guard<std::mutex> hold(memory_files_lock);
  MemoryFiles().erase(path);
}
