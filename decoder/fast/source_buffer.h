// SPDX-License-Identifier: MIT
// The fast path's own piece of the input file: the bytes from a file offset on, read with
// positional reads wherever its reader needs them, so that neither the sequential fast path nor
// a worker of the parallel decode shares the 1.1 decoder's 1000-byte input buffer. A bit reader
// may be opened over it: the bytes behind the ones held are readable and zero.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/file.h"

constexpr size_t SOURCE_SLACK = 32;

// Reads start small and double, so that a worker that needs a few bytes of a place reads only
// those, and one that goes on through the file reads it in large pieces.
constexpr size_t SOURCE_FIRST_READ = 1024;

struct SourceBuffer {
  const InputFile* file;
  uint8_t* bytes;    // `capacity` + SOURCE_SLACK bytes
  size_t capacity;   // bytes that it can hold
  uint64_t base;     // the file offset of bytes[0]
  size_t length;     // bytes held
  bool at_end;       // the bytes held reach the end of the file
  size_t next_read;  // bytes that the next read asks for
};

// A buffer over `bytes`, holding nothing yet.
SourceBuffer MakeSourceBuffer(const InputFile* file, uint8_t* bytes, size_t capacity);
// Makes the buffer start at file offset `offset`, holding what it already holds from there on
// (moved, not read again) and the next read's bytes behind them.
void MoveSourceTo(SourceBuffer* source, uint64_t offset);
// Forgets what the buffer holds, so that the next move reads everything afresh, and starts the
// reads small again.
void ClearSource(SourceBuffer* source);
// True when the buffer holds `ahead` bytes from file offset `offset` on, or all that the file
// has from there.
bool SourceHolds(const SourceBuffer& source, uint64_t offset, size_t ahead);
