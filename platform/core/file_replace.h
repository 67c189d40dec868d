// SPDX-License-Identifier: MIT
// Writing a file whole so that it is never found half written: into a hidden temporary file
// beside it, with the old file's permissions and owner (and, if asked, its times), renamed over
// it once complete. A symbolic link is written through to its target; a file with other hard
// links is written in place, which a new file would leave behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct stat;

struct ReplaceOptions {
  bool keep_times = false;   // the old file's access and modification times stay
  bool make_folder = false;  // a missing folder is made
};

// Writes all `size` bytes to `fd`, taking up where a write stopped short or was interrupted;
// false with errno set where one fails.
bool WriteAllBytes(int fd, const uint8_t* bytes, size_t size);

// Gives the new file open at `fd` the old file's permissions and owner (`old`; its owner where
// this process may give it, as a copy would be its own otherwise), or the usual ones of a new
// file where `old` is null. False where the permissions cannot be set.
bool TakeFilePermissions(int fd, const struct stat* old);

// Writes `size` bytes as the file at `path`; false with the system's reason in `reason`. A file
// the user may not write is left as it is.
bool ReplaceWholeFile(const std::string& path, const uint8_t* bytes, size_t size,
                      ReplaceOptions options, std::string* reason);
