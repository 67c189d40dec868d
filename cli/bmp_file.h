// SPDX-License-Identifier: MIT
// Writing a picture's block (the 1.1 OutputImage, or a true-colour picture) as a Windows BMP
// file: the 14-byte file header, then the block exactly as it lies in memory.
#pragma once

#include <string>

#include "platform/core/types.h"

// Writes to `path`, "-" to standard output. A file is written whole or not at all where that can
// be had: through a temporary file in the same folder, flushed to the disk and renamed over the
// old file, which keeps its permissions (and its owner where this process may give it); removed
// should SIGTERM, SIGINT or SIGHUP come meanwhile. A symbolic link is written through to its
// target. A file that this process may not write is refused; one with hard links, or in a folder
// that this process may not write, is written in place, as are devices and pipes. On failure
// returns false with a message in `error`, and leaves the old file or no file.
bool WriteBmpFile(HGLOBAL image, const std::string& path, std::string* error);
