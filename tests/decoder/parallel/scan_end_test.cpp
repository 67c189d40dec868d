// SPDX-License-Identifier: MIT
// Where a scan's data can end at the latest, as the parallel decode cuts it: past the first
// marker that ends entropy-coded data, wherever it lies among the pieces searched.
#include "decoder/parallel/scan_end.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/file.h"
#include "tests/support/decode_helpers.h"

namespace {

uint64_t EndOf(const Bytes& bytes, uint64_t data_start, int threads) {
  RegisterMemoryFile("scan-end.jpg", bytes.data(), bytes.size());
  InputFile* file = OpenInputFile("scan-end.jpg");
  uint64_t end = ScanDataEnd(file, data_start, bytes.size(), threads);
  CloseInputFile(file);
  ForgetMemoryFile("scan-end.jpg");
  return end;
}

// `size` bytes of data with the pairs placed at their offsets.
Bytes Data(size_t size, std::initializer_list<std::pair<size_t, uint8_t>> ffs) {
  Bytes bytes(size, 0x35);
  for (auto [at, code] : ffs) {
    bytes[at] = 0xFF;
    if (at + 1 < size) bytes[at + 1] = code;
  }
  return bytes;
}

TEST(ScanDataEnd, IsPastTheFirstMarkerThatEndsTheData) {
  constexpr size_t PIECE = 256 << 10;
  struct Case {
    const char* name;
    Bytes bytes;
    uint64_t data_start, end;
  };
  const Case cases[] = {
      {"stuffed pairs and restart markers pass", Data(5000, {{10, 0x00}, {20, 0xD0}, {30, 0xD7},
                                                             {40, 0xD9}}), 0, 42},
      {"fill bytes before the code", Data(5000, {{100, 0xFF}, {101, 0xFF}, {102, 0xD9}}), 0, 104},
      {"the data's own start counts from there", Data(5000, {{10, 0xD9}, {600, 0xD9}}), 11, 602},
      {"in a later piece", Data(3 * PIECE, {{PIECE + 7, 0x00}, {2 * PIECE + 9, 0xC4}}), 0,
       2 * PIECE + 11},
      {"across two pieces", Data(2 * PIECE, {{PIECE - 1, 0xD9}}), 0, PIECE + 1},
      {"none: the file's end", Data(4000, {{10, 0x00}}), 0, 4000},
      {"an FF that is the last byte", Data(4000, {{3999, 0}}), 0, 4000},
      {"nothing after the start", Data(100, {}), 100, 100},
  };
  for (const Case& c : cases) {
    for (int threads : {1, 4}) {
      EXPECT_EQ(EndOf(c.bytes, c.data_start, threads), c.end) << c.name << ", " << threads;
    }
  }
}

}  // namespace
