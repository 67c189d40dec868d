// SPDX-License-Identifier: MIT
// The marker codes found over a run of bytes are where the marker search stops: from every
// starting byte, over bytes rich in 0xFF, 0x00 and marker codes, and across the input buffer's
// 1000-byte pieces.
#include <gtest/gtest.h>

#include <random>

#include "decoder/fast/marker_search.h"
#include "decoder/input_buffer.h"
#include "tests/support/decode_helpers.h"

namespace {

TEST(MarkerCodes, AreWhereTheMarkerSearchStopsFromEveryByte) {
  const uint8_t alphabet[] = {0xFF, 0xFF, 0x00, 0xD0, 0xD9, 0x12};
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    Bytes bytes(round < 4 ? 2100 : 60 + random() % 80);
    for (uint8_t& b : bytes) b = alphabet[random() % sizeof alphabet];
    for (size_t start = 0; start < bytes.size(); ++start) {
      OpenTestInput(bytes);
      for (size_t i = 0; i < start; ++i) ReadByte(decoder);
      uint8_t found = NextMarker(decoder);
      size_t q = FindMarkerCode(bytes.data(), start + 1, bytes.size(), bytes[start]);
      uint8_t expected = q < bytes.size() ? bytes[q] : 0;
      // A code in the file's last byte is delivered only when it is EOI.
      if (q == bytes.size() - 1 && expected != 0xD9) expected = 0;
      ASSERT_EQ(found, expected) << "round " << round << ", from byte " << start;
      CloseTestInput();
    }
  }
}

TEST(MarkerCodes, AreFoundInARunWithTheByteBeforeIt) {
  const Bytes bytes = {0xFF, 0xD0, 0x12, 0xFF, 0x00, 0xFF, 0xFF, 0xD1, 0xFF, 0x00, 0xD9};
  // Two codes, found one after the other: D0 and D1.
  EXPECT_EQ(FindMarkerCode(bytes.data(), 0, bytes.size(), 0x00), 1u);
  EXPECT_EQ(FindMarkerCode(bytes.data(), 2, bytes.size(), 0x00), 7u);
  EXPECT_EQ(FindMarkerCode(bytes.data(), 8, bytes.size(), 0x00), bytes.size());
  // The first byte is a code when the byte before the run is 0xFF.
  EXPECT_EQ(FindMarkerCode(bytes.data() + 2, 0, 1, 0xFF), 0u);
  EXPECT_EQ(FindMarkerCode(bytes.data() + 2, 0, 1, 0x34), 1u);
}

}  // namespace
