// The bit window alone: the bits it delivers and their positions, against a plain reading of the
// bytes with stuffing undone, and what it leaves in the buffer when it closes.
#include <gtest/gtest.h>

#include <vector>

#include "decoder/fast/bit_window.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes with room behind them for the window's loads.
struct Buffer {
  explicit Buffer(const Bytes& data) : bytes(data) { bytes.resize(data.size() + BIT_WINDOW_SLACK); }
  uint8_t* start() { return bytes.data(); }
  uint8_t* end() { return bytes.data() + bytes.size() - BIT_WINDOW_SLACK; }
  Bytes data() const { return Bytes(bytes.begin(), bytes.end() - BIT_WINDOW_SLACK); }
  Bytes bytes;
};

// Opens a window at `position` with the plain data up to the first 0xFF from its byte on.
BitWindow Open(Buffer& buffer, uint64_t position) {
  const uint8_t* limit = buffer.start() + position / 8;
  while (limit < buffer.end() && *limit != 0xFF) ++limit;
  BitWindow w;
  OpenBitWindow(&w, buffer.start(), buffer.end(), position, limit);
  return w;
}

// A bit and the number it has in the buffer.
struct Bit {
  int value;
  uint64_t position;
  bool operator==(const Bit&) const = default;
};

// The bits from `position` on as a bit-by-bit reader takes them: each byte's bits, a stuffed pair
// FF 00 as the data byte 0xFF numbered as its second byte, up to any other 0xFF or the end.
std::vector<Bit> PlainBits(const Bytes& data, uint64_t position) {
  std::vector<Bit> bits;
  for (size_t i = position / 8; i < data.size();) {
    size_t byte = i;
    if (data[i] == 0xFF) {
      if (i + 1 >= data.size() || data[i + 1] != 0x00) break;
      byte = i + 1;
    }
    for (int b = byte == position / 8 ? static_cast<int>(position % 8) : 0; b < 8; ++b) {
      int value = byte == i ? (data[byte] >> (7 - b)) & 1 : 1;
      bits.push_back({value, 8 * byte + static_cast<uint64_t>(b)});
    }
    i = byte + 1;
  }
  return bits;
}

// Every bit the window gives, one at a time, with the position before each.
std::vector<Bit> WindowBits(BitWindow* w) {
  std::vector<Bit> bits;
  for (;;) {
    RefillBitWindow(w);
    if (w->count == 0) return bits;
    bits.push_back({static_cast<int>(PeekBits(w, 1)), BitWindowPosition(w)});
    SkipBits(w, 1);
  }
}

struct WindowCase {
  const char* name;
  Bytes data;
  uint64_t position;
};

class BitWindowTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(BitWindowTest, GivesTheBitsOfAPlainReading) {
  const WindowCase& c = GetParam();
  Buffer buffer(c.data);
  BitWindow w = Open(buffer, c.position);
  std::vector<Bit> expected = PlainBits(c.data, c.position);
  EXPECT_EQ(WindowBits(&w), expected);
  uint64_t end = expected.empty() ? c.position : expected.back().position + 1;
  EXPECT_EQ(CloseBitWindow(&w), end);
}

Bytes Counting(int n) {
  Bytes bytes;
  for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(17 * i + 3));
  return bytes;
}

Bytes WithStuffing() {
  Bytes bytes = Counting(40);
  for (size_t i : {5u, 8u, 20u, 23u, 26u}) bytes[i] = 0xFF, bytes[i + 1] = 0x00;
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BitWindowTest,
    ::testing::Values(
        // Far more bits than one load, from a byte boundary and from within a byte.
        WindowCase{"plain", Counting(50), 0}, WindowCase{"plain_within_a_byte", Counting(50), 13},
        // Fewer bytes than one load: the window goes byte by byte to the end.
        WindowCase{"short", {0xA5, 0x3C, 0x81}, 2},
        // Stuffed pairs, some of them closer together than one load.
        WindowCase{"stuffing", WithStuffing(), 3},
        WindowCase{"stuffing_at_the_start", {0xFF, 0x00, 0x12, 0xFF, 0x00}, 0},
        // A marker, and an FF at the very end, stop it.
        WindowCase{"marker", {0x12, 0x34, 0xFF, 0xD9, 0x56}, 4},
        WindowCase{"ff_at_the_end", {0x12, 0x34, 0xFF}, 0},
        WindowCase{"ff_ff", {0x12, 0xFF, 0x00, 0xFF, 0xFF, 0x00}, 0}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

TEST(BitWindow, PutsBackTheZeroOfAPairWhoseDataByteItDidNotEnter) {
  const Bytes data = {0x12, 0x34, 0xFF, 0x00, 0x56, 0x78};
  Buffer buffer(data);
  BitWindow w = Open(buffer, 0);
  RefillBitWindow(&w);
  EXPECT_EQ(buffer.data()[3], 0xFF);  // passed: the 00 stands for the data byte 0xFF
  SkipBits(&w, 12);
  EXPECT_EQ(CloseBitWindow(&w), 12u);
  EXPECT_EQ(buffer.data(), data);

  // With a bit of the data byte taken, the buffer keeps it, as the bit-by-bit reader does.
  w = Open(buffer, 0);
  RefillBitWindow(&w);
  SkipBits(&w, 17);
  EXPECT_EQ(CloseBitWindow(&w), 8 * 3 + 1u);
  EXPECT_EQ(buffer.data()[3], 0xFF);
}

TEST(BitWindow, TheLastBitBeforeAPairIsInTheByteBeforeItsFf) {
  Buffer buffer({0x12, 0x34, 0xFF, 0x00, 0x56, 0x78});
  BitWindow w = Open(buffer, 0);
  RefillBitWindow(&w);
  SkipBits(&w, 16);
  uint64_t position = BitWindowPosition(&w);
  EXPECT_EQ(position, 8 * 3u);  // the data byte's first bit
  EXPECT_EQ(LastBitBefore(&w, position), 15u);
  SkipBits(&w, 1);
  EXPECT_EQ(LastBitBefore(&w, BitWindowPosition(&w)), 8 * 3u);
}

}  // namespace
