// The library's input: a file opened through the platform layer (so that the tests' and the fuzz
// target's memory files serve it too), read in large pieces.
#pragma once

#include "platform/core/file.h"
#include "truecolour/library.h"

struct FileSource {
  jpeg_source_mgr manager;  // first, so that the library's pointer to it is one to this record
  InputFile* file;
  JOCTET* buffer;
  bool started;  // a piece has been read
};

// Makes `source` the decompressor's input from `file`, which stays the caller's to close. As
// the library's own file input does, an empty file is a fatal error, and a file that ends too
// soon gives the warning "Premature end of JPEG file" and an end-of-image marker.
void UseFileSource(j_decompress_ptr library, FileSource* source, InputFile* file);
