// SPDX-License-Identifier: MIT
// The library's input: a file opened through the platform layer (so that the tests' and the fuzz
// target's memory files serve it too). The library is handed the file in pieces of 4096 bytes, as
// djpeg's own input hands it over: the library takes its fast Huffman path only where enough
// bytes lie ahead in the piece it holds, and that path passes over some damage without the
// warning that the other gives, so the same pieces give djpeg's warnings exactly. The file is
// read many pieces at a time.
#pragma once

#include "platform/core/file.h"
#include "truecolour/library.h"

struct FileSource {
  jpeg_source_mgr manager;  // first, so that the library's pointer to it is one to this record
  InputFile* file;
  JOCTET* buffer;  // what was read of the file
  size_t read;     // bytes in `buffer`
  size_t given;    // of those, the bytes handed to the library
  bool started;    // a piece has been read
  bool ended;      // the file has ended: the buffer holds the end-of-image marker put in its place
};

// Makes `source` the decompressor's input from `file`, which stays the caller's to close. As
// the library's own file input does, an empty file is a fatal error, and a file that ends too
// soon gives the warning "Premature end of JPEG file" and an end-of-image marker.
void UseFileSource(j_decompress_ptr library, FileSource* source, InputFile* file);
