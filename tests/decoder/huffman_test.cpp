// SPDX-License-Identifier: MIT
// Huffman tables and the bit reader: code derivation, symbol decoding, raw bits, sign extension,
// byte stuffing and markers inside entropy-coded data.
#include <gtest/gtest.h>

#include <random>

#include "decoder/fast/fast_scan.h"
#include "decoder/headers.h"
#include "decoder/huffman.h"
#include "decoder/input_buffer.h"
#include "tests/support/decode_helpers.h"

namespace {

class HuffmanTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseTestInput(); }
  // Reads the tables' DHT segment, then stands the bit reader on the first byte of `data`.
  void Open(std::initializer_list<std::pair<uint8_t, DhtTable>> tables, const Bytes& data) {
    JpegWriter jpeg;
    for (const auto& [class_and_number, table] : tables) jpeg.Dht(class_and_number, table);
    Bytes bytes = jpeg.Raw(data).bytes();
    OpenTestInput(bytes);
    for (size_t t = 0; t < tables.size(); ++t) {
      ASSERT_EQ(NextMarker(decoder), 0xC4);
      ASSERT_EQ(ReadHuffmanTables(decoder), 0) << decoder.ErrorText;
    }
    decoder.scan.bit_mask = 0;
    decoder.scan.fresh_byte = 1;
  }
};

DhtTable OneCode() {
  return DhtTable{{1}, {0x42}};
}

TEST_F(HuffmanTest, DerivesTheStandardLuminanceDcTable) {
  Open({{0x00, StandardLuminanceDc()}}, {0x00});
  const HuffmanTable& table = decoder.frame.huffman_tables[0];
  EXPECT_EQ(table.max_code[1], -1);
  EXPECT_EQ(table.max_code[2], 0);
  EXPECT_EQ(table.max_code[3], 6);
  EXPECT_EQ(table.max_code[4], 14);
  EXPECT_EQ(table.min_code[3], 2);
  EXPECT_EQ(table.first_index[3], 1);
  EXPECT_EQ(table.max_code[10], -1);
}

TEST_F(HuffmanTest, OneCodeOfLengthOneDecodesTheBitZero) {
  Open({{0x00, OneCode()}}, {0x00});
  SelectHuffmanTable(decoder, 0);
  EXPECT_EQ(DecodeHuffmanSymbol(decoder), 0x42);
  EXPECT_EQ(decoder.scan.bit_mask, 0x40);
}

TEST_F(HuffmanTest, DecodesSixteenBitCodesOfTheStandardAcTable) {
  // The last symbol of the standard luminance AC table, 0xFA, has the code 1111 1111 1111 1110,
  // above every value a signed 16-bit comparison could match; 0xF9 is one below it.
  JpegWriter codes;
  codes.DefineCodes(0x10, StandardLuminanceAc());
  codes.Symbol(0x10, 0xFA).Symbol(0x10, 0xF9).Symbol(0x10, 0x01).FlushBits();
  Open({{0x10, StandardLuminanceAc()}}, codes.bytes());
  SelectHuffmanTable(decoder, 4);
  EXPECT_EQ(DecodeHuffmanSymbol(decoder), 0xFA);
  EXPECT_EQ(DecodeHuffmanSymbol(decoder), 0xF9);
  EXPECT_EQ(DecodeHuffmanSymbol(decoder), 0x01);
  EXPECT_EQ(decoder.ErrorFlag, 0);
}

TEST_F(HuffmanTest, SixteenBitsThatMatchNoCodeGiveZero) {
  // All ones: the standard tables leave that code unused.
  Open({{0x10, StandardLuminanceAc()}}, {0xFF, 0x00, 0xFF, 0x00, 0x80});
  SelectHuffmanTable(decoder, 4);
  EXPECT_EQ(DecodeHuffmanSymbol(decoder), 0);
  EXPECT_EQ(decoder.ErrorFlag, 0);
  EXPECT_EQ(ReceiveBits(decoder, 1), 1u);  // the search ended after the 16th bit
}

TEST_F(HuffmanTest, ReceivesBitsMostSignificantFirst) {
  Open({}, {0xA5, 0x3C});
  EXPECT_EQ(ReceiveBits(decoder, 0), 0u);
  EXPECT_EQ(decoder.scan.fresh_byte, 1);  // no bit was needed, no byte entered
  EXPECT_EQ(ReceiveBits(decoder, 3), 0b101u);
  EXPECT_EQ(ReceiveBits(decoder, 9), 0b001010011u);
  EXPECT_EQ(ReceiveBits(decoder, 4), 0b1100u);
}

TEST_F(HuffmanTest, MoreThanSixteenBitsKeepTheLowSixteen) {
  Open({}, {0xFF, 0x00, 0x80, 0x01, 0x00});
  EXPECT_EQ(ReceiveBits(decoder, 24), 0x8001u);
}

// A table of the given code lengths, each with the next symbols of `symbols`.
DhtTable TableOf(std::initializer_list<std::pair<int, int>> lengths_and_counts,
                 std::vector<uint8_t> symbols) {
  DhtTable table{};
  size_t total = 0;
  for (auto [length, count] : lengths_and_counts) {
    table.counts[length - 1] = static_cast<uint8_t>(count);
    total += static_cast<size_t>(count);
  }
  symbols.resize(total);
  table.symbols = symbols;
  return table;
}

std::vector<uint8_t> AllSymbols(uint8_t first) {
  std::vector<uint8_t> symbols;
  for (int i = 0; i < 256; ++i) symbols.push_back(static_cast<uint8_t>(first + 37 * i));
  return symbols;
}

// The fast reader finds its codes through lookup tables and a search for the long codes, the
// bit-by-bit reader one bit at a time; both apply one rule. On random data coded with tables of
// every shape they must decode the same picture, or fail with the same message.
TEST(FastReader, DecodesAsTheBitByBitReaderWithTablesOfEveryShape) {
  const struct {
    const char* name;
    DhtTable dc, ac;
  } tables[] = {
      {"standard", StandardLuminanceDc(), StandardLuminanceAc()},
      // Every AC symbol in 8 and 9 bits; DC sizes beyond 15 (which have no whole entry).
      {"every_symbol", TableOf({{3, 4}, {4, 8}, {5, 8}}, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                          10, 11, 12, 13, 14, 15, 16, 17, 18, 255}),
       TableOf({{8, 254}, {9, 2}}, AllSymbols(0))},
      // Long codes only, behind one short one, with the code space left partly unused.
      {"long_codes",
       TableOf({{1, 1}, {12, 6}, {16, 6}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
       TableOf({{2, 1}, {11, 120}, {16, 135}}, AllSymbols(0x11))},
      // More codes of one length than the length holds.
      {"overfilled", TableOf({{1, 3}}, {2, 0, 5}), TableOf({{1, 3}, {2, 2}}, {0x21, 0x00, 0x13})},
  };
  std::mt19937 random(2024);
  for (const auto& t : tables) {
    Bytes data;
    for (int i = 0; i < 20000; ++i) {
      auto byte = static_cast<uint8_t>(random());
      data.push_back(byte);
      if (byte == 0xFF) data.push_back(0x00);
    }
    JpegWriter jpeg;
    jpeg.Soi().DqtFlat(0, 2).Dht(0x00, t.dc).Dht(0x10, t.ac).Sof0(64, 48, {{1, 1, 1, 0}});
    Bytes bytes = jpeg.Sos({{1, 0, 0}}).Raw(data).Eoi().bytes();
    for (uint8_t size : {uint8_t{SIZE_FULL}, uint8_t{SIZE_HALF}}) {
      UseFastHuffman(false);
      Image expected = DecodeBytes(bytes, 0, size);
      std::string expected_message = decoder.ErrorText;
      UseFastHuffman(true);
      Image actual = DecodeBytes(bytes, 0, size);
      ASSERT_EQ(actual.ok(), expected.ok()) << t.name << ": " << decoder.ErrorText;
      if (expected.ok()) {
        EXPECT_EQ(actual.Block(), expected.Block()) << t.name << ", size " << int{size};
      } else {
        EXPECT_EQ(decoder.ErrorText, expected_message) << t.name;
      }
    }
  }
}

TEST(ExtendSign, TheBranchFreeFormIsTheRule) {
  for (int count = 1; count <= 15; ++count) {
    for (int value = 0; value < 65536; ++value) {
      int expected = value < (1 << (count - 1)) ? value - (1 << count) + 1 : value;
      ASSERT_EQ(ExtendSignShort(static_cast<uint16_t>(value), count),
                static_cast<int16_t>(expected))
          << value << " " << count;
    }
  }
}

TEST(ExtendSign, WorkedExamples) {
  const std::tuple<uint16_t, uint8_t, int16_t> cases[] = {
      {2, 3, -5},           {5, 3, 5},           {0, 1, -1},           {1, 1, 1},
      {0, 11, -2047},       {2047, 11, 2047},    {0x7FFF, 15, 0x7FFF}, {0, 15, -32767},
      {0x8000, 16, -32768}, {0x1234, 16, 0x1234}};
  for (auto [value, count, expected] : cases) {
    EXPECT_EQ(ExtendSign(value, count), expected) << value << " " << int{count};
  }
}

struct StuffingCase {
  const char* name;
  Bytes data;
  uint16_t first_byte;  // the data byte the reader delivers first
  const char* message;  // a stray marker's message, or null
};

class EntropyBytesTest : public HuffmanTest, public ::testing::WithParamInterface<StuffingCase> {};

TEST_P(EntropyBytesTest, UndoesStuffingAndReportsMarkers) {
  const StuffingCase& c = GetParam();
  Open({}, c.data);
  if (c.message == nullptr) {
    EXPECT_EQ(ReceiveBits(decoder, 8), c.first_byte);
    EXPECT_EQ(decoder.ErrorFlag, 0);
  } else {
    EXPECT_EQ(ReceiveBits(decoder, 8), 0u);
    EXPECT_EQ(decoder.ErrorText, c.message);
    // Later bits come from the marker's code byte.
    EXPECT_EQ(ReceiveBits(decoder, 8), c.first_byte);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntropyBytesTest,
    ::testing::Values(
        StuffingCase{"stuffed_ff_first", {0xFF, 0x00, 0x12}, 0xFF, nullptr},
        StuffingCase{"dnl_is_data", {0xFF, 0xDC, 0x12}, 0xDC, nullptr},
        StuffingCase{"eoi", {0xFF, 0xD9}, 0xD9, "test.jpg: Marker d9 shouldn't be here!\n"},
        StuffingCase{
            "restart", {0xFF, 0xD0, 0x00}, 0xD0, "test.jpg: Marker d0 shouldn't be here!\n"},
        StuffingCase{
            "ff_ff", {0xFF, 0xFF, 0x00}, 0xFF, "test.jpg: Marker ff shouldn't be here!\n"}),
    [](const ::testing::TestParamInfo<StuffingCase>& info) { return info.param.name; });

TEST_F(HuffmanTest, StuffingSplitByARefill) {
  // The FF is the last byte of the first buffer, its 00 the first of the next.
  Bytes bytes(999, 0x00);
  bytes.push_back(0xFF);
  bytes.insert(bytes.end(), {0x00, 0x81, 0x00});
  OpenTestInput(bytes);
  decoder.scan.bit_mask = 0;
  decoder.scan.fresh_byte = 1;
  for (int i = 0; i < 999; ++i) ASSERT_EQ(ReceiveBits(decoder, 8), 0u);
  EXPECT_EQ(ReceiveBits(decoder, 8), 0xFFu);
  EXPECT_EQ(ReceiveBits(decoder, 8), 0x81u);
  EXPECT_EQ(decoder.ErrorFlag, 0);
}

TEST_F(HuffmanTest, BitsPastTheEndOfTheFileAreZero) {
  Open({}, {0xFF, 0x00, 0xF0});
  EXPECT_EQ(ReceiveBits(decoder, 8), 0xFFu);
  EXPECT_EQ(ReceiveBits(decoder, 4), 0xFu);
  EXPECT_EQ(ReceiveBits(decoder, 12), 0u);
  EXPECT_EQ(decoder.ErrorText, "Unexpected EOF test.jpg...\n");
}

}  // namespace
