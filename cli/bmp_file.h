// SPDX-License-Identifier: MIT
// Writing a picture's block (the 1.1 OutputImage, or a true-colour picture) as a Windows BMP
// file: the 14-byte file header, then the block exactly as it lies in memory.
#pragma once

#include <string>

#include "platform/core/types.h"

// How an existing file that cannot be replaced whole is written: not at all (kept as it is, the
// failure saying why), or in place, at the risk of a file cut short by a failure or a signal.
enum class WriteWay { WHOLE, IN_PLACE };

// Writes to `path`, "-" to standard output. A file is written whole or not at all: as a new file
// in the same folder, unnamed where the file system allows it, flushed to the disk and only then
// given its name, over the old file, which keeps its permissions (and its owner where this
// process may give it); a temporary name, where one is needed, is removed should SIGTERM, SIGINT
// or SIGHUP come meanwhile (one that the program was started with ignored stays ignored). A
// symbolic link is written through to its target. A file that this process may not write is
// refused; one with other hard links, or in a folder that takes no new file, is kept as it is
// unless `way` is IN_PLACE. Devices and pipes are written in place. On failure returns false with
// a message in `error`, and leaves the old file or no file.
bool WriteBmpFile(HGLOBAL image, const std::string& path, WriteWay way, std::string* error);
