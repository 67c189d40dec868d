// SPDX-License-Identifier: MIT
// The fast path's bit reader alone: the bits it delivers and their positions against a plain
// reading of the bytes with stuffing undone, the zeros behind the data, a reader opened at any
// position of the data, and bytes that are never written.
#include <gtest/gtest.h>

#include <vector>

#include "decoder/fast/bit_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes with room behind them for the reader's loads, at file offset BASE.
constexpr uint64_t BASE = 1000;

struct Buffer {
  explicit Buffer(const Bytes& data) : bytes(data) { bytes.resize(data.size() + BIT_READER_SLACK); }
  const uint8_t* start() const { return bytes.data(); }
  const uint8_t* end() const { return bytes.data() + bytes.size() - BIT_READER_SLACK; }
  Bytes bytes;
};

// A bit and its number in the file.
struct Bit {
  int value;
  uint64_t position;
  bool operator==(const Bit&) const = default;
};

// The bits from `position` on as the 1.1 reader takes them: each byte's bits, a stuffed pair
// FF 00 as the data byte 0xFF numbered as its FF, up to any other 0xFF or the end.
std::vector<Bit> PlainBits(const Bytes& data, uint64_t position) {
  std::vector<Bit> bits;
  for (size_t i = position / 8 - BASE; i < data.size();) {
    bool pair = data[i] == 0xFF;
    if (pair && (i + 1 >= data.size() || data[i + 1] != 0x00)) break;
    uint64_t first = (BASE + i) * 8;
    for (uint64_t b = first < position ? position - first : 0; b < 8; ++b)
      bits.push_back({(data[i] >> (7 - b)) & 1, first + b});
    i += pair ? 2 : 1;
  }
  return bits;
}

// Every bit the reader gives while it gives data, one at a time, with the position before each;
// then checks that the next bits are zeros that read past the data.
std::vector<Bit> ReaderBits(const Buffer& buffer, uint64_t position) {
  BitReader r;
  OpenBitReader(&r, buffer.start(), buffer.end(), BASE, position);
  std::vector<Bit> bits;
  for (;;) {
    RefillBits(&r);
    EXPECT_GE(r.count, 32u);
    if (r.count == r.padding) break;
    bits.push_back({static_cast<int>(PeekBits(&r, 1)), BitReaderPosition(&r)});
    SkipBits(&r, 1);
    EXPECT_FALSE(ReadPastTheData(&r));
  }
  EXPECT_EQ(PeekBits(&r, 32), 0u) << "zeros behind the data";
  SkipBits(&r, 1);
  EXPECT_TRUE(ReadPastTheData(&r));
  return bits;
}

struct ReaderCase {
  const char* name;
  Bytes data;
  uint64_t position;  // from BASE * 8
};

class BitReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(BitReaderTest, GivesTheBitsOfAPlainReadingThenZerosPastTheData) {
  const ReaderCase& c = GetParam();
  Buffer buffer(c.data);
  const Bytes before = buffer.bytes;
  uint64_t position = BASE * 8 + c.position;
  std::vector<Bit> plain = PlainBits(c.data, position);
  EXPECT_EQ(ReaderBits(buffer, position), plain);
  // From any position of the data on, the rest of the same reading.
  for (size_t i = 1; i < plain.size(); ++i) {
    SCOPED_TRACE(plain[i].position);
    EXPECT_EQ(ReaderBits(buffer, plain[i].position),
              std::vector<Bit>(plain.begin() + static_cast<long>(i), plain.end()));
  }
  EXPECT_EQ(buffer.bytes, before) << "the reader wrote its bytes";
}

Bytes Counting(int n) {
  Bytes bytes;
  for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(17 * i + 3));
  return bytes;
}

Bytes WithStuffing() {
  Bytes bytes = Counting(40);
  for (size_t i : {5u, 8u, 20u, 22u, 24u, 26u}) bytes[i] = 0xFF, bytes[i + 1] = 0x00;
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BitReaderTest,
    ::testing::Values(
        // Far more bits than one load, from a byte boundary and from within a byte.
        ReaderCase{"plain", Counting(50), 0}, ReaderCase{"plain_within_a_byte", Counting(50), 13},
        // Fewer bytes than one load: the reader goes byte by byte to the end.
        ReaderCase{"short", {0xA5, 0x3C, 0x81}, 2},
        // Stuffed pairs, several of them closer together than one load, and a 00 after a pair.
        ReaderCase{"stuffing", WithStuffing(), 3},
        ReaderCase{"stuffing_at_the_start", {0xFF, 0x00, 0x12, 0xFF, 0x00, 0x00, 0x7E}, 0},
        // A marker, an FF at the very end and FF FF stop the data.
        ReaderCase{"marker", {0x12, 0x34, 0xFF, 0xD9, 0x56}, 4},
        ReaderCase{"ff_at_the_end", {0x12, 0x34, 0xFF}, 0},
        ReaderCase{"ff_ff", {0x12, 0xFF, 0x00, 0xFF, 0xFF, 0x00}, 0}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

// A 00 behind an FF that lies before the reader's first byte is data, not a pair's second byte.
TEST(BitReader, TheBytesBeforeItsFirstAreNotItsData) {
  Buffer buffer({0xFF, 0x00, 0x5A, 0x00, 0x81});
  BitReader r;
  OpenBitReader(&r, buffer.start() + 1, buffer.end(), BASE + 1, (BASE + 1) * 8);
  RefillBits(&r);
  SkipBits(&r, 9);
  EXPECT_EQ(BitReaderPosition(&r), (BASE + 2) * 8 + 1);
}

// A coefficient that the fast path does not decode makes whatever was decoded not stand.
TEST(BitReader, GivingUpOnTheDataIsReadingPastIt) {
  Buffer buffer(Counting(20));
  BitReader r;
  OpenBitReader(&r, buffer.start(), buffer.end(), BASE, BASE * 8);
  RefillBits(&r);
  EXPECT_FALSE(ReadPastTheData(&r));
  GiveUpOnData(&r);
  EXPECT_TRUE(ReadPastTheData(&r));
}

}  // namespace
