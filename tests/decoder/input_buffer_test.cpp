// SPDX-License-Identifier: MIT
// The input buffer, its readers and the marker search.
#include <gtest/gtest.h>

#include "decoder/input_buffer.h"
#include "platform/core/memory.h"
#include "tests/support/decode_helpers.h"

namespace {

// Checks the byte, word and nibble readers, the marker search and LockLocalBlock against small,
// exact inputs. Reader tests open their bytes through OpenTestInput and then watch the shared
// decoder: ErrorFlag goes from 0 to -1 and ErrorText takes the message when the end is met. Sizes
// are chosen around the 1000-byte buffer, where a refill can split a marker or deliver nothing.
// The LockLocalBlock tests need no input; they judge by the slot and by the number of blocks in
// use.
const char EOF_MESSAGE[] = "Unexpected EOF test.jpg...\n";

class InputBufferTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT leaves the test body early, so the next test does not start with this
  // input still open.
  void TearDown() override { CloseTestInput(); }
};

Bytes Filler(size_t count, uint8_t value = 0x11) {
  return Bytes(count, value);
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(InputBufferTest, ReadsWordsMostSignificantByteFirstAndNibbles) {
  // The 0x99 is there to be left unread: taking the last byte would set ErrorFlag, which must
  // still be 0 at the end.
  OpenTestInput({0x01, 0x02, 0x21, 0x99});
  EXPECT_EQ(ReadWord(decoder), 0x0102);
  uint8_t upper, lower;
  ReadNibbles(decoder, &upper, &lower);
  EXPECT_EQ(upper, 2);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(decoder.ErrorFlag, 0);
}

TEST_F(InputBufferTest, TakingTheLastByteReportsTheEndAtOnce) {
  OpenTestInput({0x41, 0x42});
  EXPECT_EQ(ReadByte(decoder), 0x41);
  EXPECT_EQ(decoder.ErrorFlag, 0);
  EXPECT_EQ(ReadByte(decoder), 0x42);
  EXPECT_EQ(decoder.ErrorFlag, -1);
  EXPECT_EQ(decoder.ErrorText, EOF_MESSAGE);
  // Beyond the end every byte is 0 and nothing more is reported.
  decoder.ErrorText = "unchanged";
  EXPECT_EQ(ReadByte(decoder), 0);
  EXPECT_EQ(ReadWord(decoder), 0);
  EXPECT_EQ(decoder.ErrorText, "unchanged");
}

TEST_F(InputBufferTest, RefillsAcrossThousandByteBuffers) {
  Bytes bytes(2500);
  // The pattern repeats every 256 bytes, which does not divide 1000, so a buffer delivered twice
  // or skipped shows up: byte 0 is 0, byte 1000 is 7000 mod 256 = 88.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  OpenTestInput(bytes);
  for (size_t i = 0; i + 1 < bytes.size(); ++i) ASSERT_EQ(ReadByte(decoder), bytes[i]) << i;
  EXPECT_EQ(decoder.ErrorFlag, 0);
  EXPECT_EQ(ReadByte(decoder), bytes.back());
  EXPECT_EQ(decoder.ErrorFlag, -1);
}

TEST_F(InputBufferTest, AFileOfExactlyOneBufferEndsAtTheEmptyRefill) {
  OpenTestInput(Filler(1000));
  for (int i = 0; i < 999; ++i) ReadByte(decoder);
  EXPECT_EQ(decoder.ErrorFlag, 0);
  ReadByte(decoder);
  EXPECT_EQ(decoder.ErrorText, EOF_MESSAGE);
}

struct MarkerCase {
  const char* name;
  Bytes bytes;
  uint8_t expected;
  // Can be true although a marker is found: 00 FF D9 gives D9 and 00 FF C4 gives 0, both with the
  // message. Only EOI is returned when it is the last thing in the file.
  bool end_reported;
};

class NextMarkerTest : public InputBufferTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(NextMarkerTest, FindsTheMarker) {
  const MarkerCase& c = GetParam();
  OpenTestInput(c.bytes);
  EXPECT_EQ(NextMarker(decoder), c.expected);
  EXPECT_EQ(decoder.ErrorFlag, c.end_reported ? -1 : 0);
  if (c.end_reported) {
    EXPECT_EQ(decoder.ErrorText, EOF_MESSAGE);
  }
}

// The filler lengths fix where the buffers meet. After Filler(999) the FF is the last byte of the
// first buffer and E1 the first byte of the second.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextMarkerTest,
    ::testing::Values(
        MarkerCase{"fill_bytes_before_soi", {0xFF, 0xFF, 0xFF, 0xD8, 0x00}, 0xD8, false},
        MarkerCase{"other_bytes_first", {0x12, 0x34, 0xFF, 0xC4, 0x00}, 0xC4, false},
        MarkerCase{
            "stuffed_zero_is_passed_over", {0xFF, 0x00, 0x55, 0xFF, 0xDB, 0x00}, 0xDB, false},
        MarkerCase{"eoi_as_last_bytes", {0x00, 0xFF, 0xD9}, 0xD9, true},
        MarkerCase{"other_marker_as_last_bytes", {0x00, 0xFF, 0xC4}, 0x00, true},
        MarkerCase{"ends_with_ff", {0x00, 0x01, 0xFF}, 0x00, true},
        MarkerCase{"ends_with_fill_bytes", {0x00, 0xFF, 0xFF, 0xFF}, 0x00, true},
        MarkerCase{"no_marker_at_all", {0x01, 0x02, 0x03}, 0x00, true},
        MarkerCase{"empty_file", {}, 0x00, true},
        // EOI that ends a file of a whole number of buffers: the last refill delivers nothing.
        MarkerCase{"eoi_at_buffer_multiple", Join({Filler(998), {0xFF, 0xD9}}), 0xD9, true},
        MarkerCase{"marker_split_by_refill", Join({Filler(999), {0xFF, 0xE1, 0x00}}), 0xE1, false},
        MarkerCase{"fill_bytes_across_refill", Join({Filler(998), {0xFF, 0xFF, 0xFF, 0xDA, 0}}),
                   0xDA, false}),
    [](const ::testing::TestParamInfo<MarkerCase>& info) { return info.param.name; });

TEST_F(InputBufferTest, EveryMarkerSearchAfterTheEndReportsItAgain) {
  OpenTestInput({0xFF});
  EXPECT_EQ(NextMarker(decoder), 0);
  // Emptied so that the text found below can only come from the second search. ReadByte, in
  // contrast, stays silent once the end has been reported.
  decoder.ErrorText.clear();
  EXPECT_EQ(NextMarker(decoder), 0);
  EXPECT_EQ(decoder.ErrorText, EOF_MESSAGE);
}

// The search through a long file for its first marker reads a buffer at a time, and a decode
// told to stop ends it at the next buffer, with the stop's message rather than the search's.
TEST_F(InputBufferTest, AMarkerSearchEndsAtTheStop) {
  OpenTestInput(Join({Filler(5 << 20, 0x00), {0xFF, 0xD8}}));
  Progress progress;
  decoder.call.progress = &progress;
  AskToStop(&progress);
  EXPECT_EQ(NextMarker(decoder), 0);
  EXPECT_EQ(decoder.ErrorText, "test.jpg: the decode was stopped\n");
  // Reading all 5 MB would take more than 5000 refills, so a count of at most 2 shows that the
  // stop was noticed at a buffer's end.
  EXPECT_LE(decoder.scan.input_buffer.refills, 2u) << "the search went on";
  // The decoder outlives this test but progress does not, so the pointer must not stay behind.
  decoder.call.progress = nullptr;
}

TEST(LockLocalBlock, MakesResizesAndRefusesZeroBytes) {
  HLOCAL slot = nullptr;
  auto* first = static_cast<uint8_t*>(LockLocalBlock(&slot, 16));
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(first[i], 0);
  // A nonzero byte, so that finding 0 here after the resize proves the clearing.
  first[3] = 9;
  long blocks = BlocksInUse();
  auto* resized = static_cast<uint8_t*>(LockLocalBlock(&slot, 4000));
  ASSERT_NE(resized, nullptr);
  EXPECT_EQ(BlocksInUse(), blocks);  // resized, not made again
  EXPECT_EQ(resized[3], 0);          // cleared on every call
  // Zero bytes frees the block and empties the slot, hence one block fewer. The call with -1 then
  // meets an empty slot and gives null too.
  EXPECT_EQ(LockLocalBlock(&slot, 0), nullptr);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(BlocksInUse(), blocks - 1);
  EXPECT_EQ(LockLocalBlock(&slot, -1), nullptr);
}

TEST(LockLocalBlock, AFailedResizeEmptiesTheSlotWithoutLeaking) {
  HLOCAL slot = nullptr;
  ASSERT_NE(LockLocalBlock(&slot, 100), nullptr);
  long blocks = BlocksInUse();
  FailNextAllocations(1);
  EXPECT_EQ(LockLocalBlock(&slot, 200), nullptr);
  EXPECT_EQ(slot, nullptr);
  // One block fewer means that the old 100-byte block was freed when the resize failed, not lost
  // with the slot.
  EXPECT_EQ(BlocksInUse(), blocks - 1);
  FailAllocations(0, 0);
}

}  // namespace
