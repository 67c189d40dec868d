// SPDX-License-Identifier: MIT
// The fast path's own buffer of the file.
#include <gtest/gtest.h>

#include <vector>

#include "decoder/fast/source_buffer.h"
#include "platform/core/file.h"

namespace {

// The fast path's buffer moves on through the file keeping the bytes that it holds (moved, not
// read again), and knows when it holds the file's end.
TEST(SourceBuffer, MovesOnKeepingWhatItHoldsAndStopsAtTheEnd) {
  std::vector<uint8_t> bytes(1000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  RegisterMemoryFile("source.bin", bytes.data(), bytes.size());
  InputFile* file = OpenInputFile("source.bin");
  std::vector<uint8_t> room(400 + SOURCE_SLACK, 0xEE);
  SourceBuffer source = MakeSourceBuffer(file, room.data(), 400);
  MoveSourceTo(&source, 100);
  EXPECT_EQ(source.length, 400u);
  EXPECT_FALSE(source.at_end);
  EXPECT_EQ(source.bytes[0], 100);
  source.bytes[300] = 0xFF;  // a mark that only a move keeps
  MoveSourceTo(&source, 350);
  EXPECT_EQ(source.bytes[50], 0xFF);
  EXPECT_EQ(source.bytes[51], static_cast<uint8_t>(401));
  EXPECT_TRUE(SourceHolds(source, 700, 50));
  EXPECT_FALSE(SourceHolds(source, 700, 51));
  MoveSourceTo(&source, 900);
  EXPECT_EQ(source.length, 100u);
  EXPECT_TRUE(source.at_end);
  EXPECT_TRUE(SourceHolds(source, 950, 4096));  // all that the file has
  for (size_t i = 0; i < SOURCE_SLACK; ++i) EXPECT_EQ(source.bytes[100 + i], 0);
  CloseInputFile(file);
  ForgetMemoryFile("source.bin");
}

}  // namespace
