// Writing a picture's block (the 1.1 OutputImage, or a true-colour picture) as a Windows BMP
// file: the 14-byte file header, then the block exactly as it lies in memory.
#pragma once

#include <string>

#include "platform/core/types.h"

// Writes to `path` through a temporary file in the same folder, renamed into place when
// complete; "-" writes to standard output. On failure returns false with a message in `error`
// and leaves no file behind.
bool WriteBmpFile(HGLOBAL image, const std::string& path, std::string* error);
