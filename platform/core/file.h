// SPDX-License-Identifier: MIT
// Reading a file, as the decoder does: open for binary reading, read pieces forwards (or from a
// given offset, as the parallel decode's threads do), close. Tests and the fuzz target can put a
// file in memory under a path of their choosing.
#pragma once

#include <cstddef>
#include <cstdint>

struct InputFile;

// Null when the path cannot be opened for reading: missing, unreadable or a directory, or, once
// the program has asked for regular files only, anything but a regular file (a FIFO, a device),
// which is then never waited for.
InputFile* OpenInputFile(const char* path);
// The viewer's setting: only regular files are opened, without waiting for a FIFO's writer or a
// device. The command line reads any file (a FIFO, standard input's device).
void OpenOnlyRegularFiles(bool only);
// Reads up to `count` bytes; fewer only at the end of the file (or on a read error).
size_t ReadInputFile(InputFile* file, void* buffer, size_t count);
// Moves the next ReadInputFile to `offset` bytes from the start. False when it cannot.
bool SeekInputFile(InputFile* file, uint64_t offset);
// Reads up to `count` bytes from `offset` on, without moving the position of ReadInputFile;
// fewer only at the end of the file (or on a read error). Any number of threads may call it
// at once for one open file.
size_t ReadInputFileAt(const InputFile* file, uint64_t offset, void* buffer, size_t count);
// The file's size in bytes (0 when it cannot be told).
uint64_t InputFileSize(const InputFile* file);
void CloseInputFile(InputFile* file);

// What tells that a file has changed on disk since it was looked at: which file the path names,
// its size, the time of its last change and the time its inode last changed (which a rewrite
// always moves and no program can set back, as it can the modification time). A memory file's
// stamp is its size and its bytes' place.
struct FileStamp {
  uint64_t file = 0, device = 0, size = 0;
  int64_t changed_seconds = 0, changed_nanoseconds = 0;
  int64_t inode_changed_seconds = 0, inode_changed_nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};
// False when the path cannot be looked at.
bool StampFile(const char* path, FileStamp* stamp);
// The stamp of the file as it was opened.
bool StampOpenFile(const InputFile* file, FileStamp* stamp);

// Test and leak hook: files opened and not yet closed.
long InputFilesOpen();

// Test hook, a file system that stops answering: from now on opening or stamping `path` does not
// return until ReleaseHeldFiles. FileOperationsHeld counts the calls held now.
void HoldFile(const char* path);
void ReleaseHeldFiles();
int FileOperationsHeld();

// While registered, opening exactly `path` reads these bytes instead of the file system. The
// bytes are not copied and must stay valid until ForgetMemoryFile.
void RegisterMemoryFile(const char* path, const void* bytes, size_t size);
void ForgetMemoryFile(const char* path);
