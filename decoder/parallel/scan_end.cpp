// SPDX-License-Identifier: MIT
#include "decoder/parallel/scan_end.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "decoder/markers.h"
#include "platform/core/fan_out.h"
#include "platform/core/file.h"

namespace {

// The bytes each piece searches: a few reads of the file's pages, and little searched in vain
// past the end once it is found.
constexpr uint64_t PIECE_BYTES = 256 << 10;
constexpr size_t READ_BYTES = 64 << 10;

// The offset past the first ending marker whose FF lies in [from, to), reading up to one byte
// beyond `to` for the code of an FF that is the piece's last byte; `none` when there is none.
uint64_t FindEnd(const InputFile* file, uint64_t from, uint64_t to, uint64_t file_size,
                 uint64_t none, std::vector<uint8_t>* buffer) {
  for (uint64_t at = from; at < to;) {
    size_t asked = static_cast<size_t>(std::min<uint64_t>(READ_BYTES, to - at)) + 1;
    asked = static_cast<size_t>(std::min<uint64_t>(asked, file_size - at));
    size_t got = ReadInputFileAt(file, at, buffer->data(), asked);
    if (got == 0) return none;
    const uint8_t* bytes = buffer->data();
    size_t searched =
        std::min<size_t>(got, static_cast<size_t>(std::min<uint64_t>(READ_BYTES, to - at)));
    for (size_t i = 0; i < searched;) {
      const void* found = std::memchr(bytes + i, 0xFF, searched - i);
      if (found == nullptr) break;
      i = static_cast<size_t>(static_cast<const uint8_t*>(found) - bytes);
      if (i + 1 >= got) break;  // an FF that is the file's last byte
      if (EndsEntropyData(bytes[i + 1])) return at + i + 2;
      ++i;
    }
    at += searched;
  }
  return none;
}

}  // namespace

uint64_t ScanDataEnd(const InputFile* file, uint64_t data_start, uint64_t file_size, int threads) {
  if (data_start >= file_size) return file_size;
  uint64_t bytes = file_size - data_start;
  size_t pieces = static_cast<size_t>((bytes + PIECE_BYTES - 1) / PIECE_BYTES);
  std::atomic<uint64_t> end{file_size};
  FanOut(pieces, std::max(threads, 1), [&](size_t piece) {
    uint64_t from = data_start + piece * PIECE_BYTES;
    // A piece after one that found the end has nothing to find.
    if (from >= end.load(std::memory_order_relaxed)) return;
    uint64_t to = std::min(file_size, from + PIECE_BYTES);
    std::vector<uint8_t> buffer(READ_BYTES + 1);
    uint64_t found = FindEnd(file, from, to, file_size, file_size, &buffer);
    uint64_t known = end.load(std::memory_order_relaxed);
    while (found < known && !end.compare_exchange_weak(known, found, std::memory_order_relaxed)) {
    }
  });
  return end.load(std::memory_order_relaxed);
}
