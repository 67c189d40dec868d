// SPDX-License-Identifier: MIT
// The segment readers: frame header with its classification and geometry, DQT, DHT, DRI, COM,
// APPn and the scan header.
#include <gtest/gtest.h>

#include "decoder/headers.h"
#include "decoder/input_buffer.h"
#include "platform/core/memory.h"
#include "tests/support/decode_helpers.h"

namespace {

// Builds JPEG segments in memory, hands them to one reader at a time and checks the return value,
// what the reader stored in the shared `decoder` and the message left in `ErrorText`. The input
// starts behind the two marker bytes, so a reader begins at the segment's length field. A test
// that needs a frame reads it first, because the scan header is resolved against the components in
// `decoder.frame`. A frame header that is accepted also leaves an image handle in `decoder`, which
// has to be freed before the next one is read and at the end of the test.
class HeadersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CloseTestInput();
    // A refused frame leaves no handle, and some tests free theirs themselves. GlobalFree returns
    // null on success, so assigning its result also clears the field and prevents a second free.
    if (decoder.image.image_handle != nullptr)
      decoder.image.image_handle = GlobalFree(decoder.image.image_handle);
  }
  // Positions the input on the length field of a segment whose marker code has been taken.
  void OpenSegment(uint8_t code, const Bytes& payload, const Bytes& after = {0xFF, 0xD9}) {
    // `after` defaults to an EOI marker, so a reader that stops exactly at the segment's end finds
    // a marker next.
    Bytes bytes = JpegWriter().Segment(code, payload).Raw(after).bytes();
    OpenTestInput(Bytes(bytes.begin() + 2, bytes.end()));
  }
  // Returns what ReadFrameHeader returns and may be called several times in one test, since it
  // frees the image of the call before. The new image is left for the next call or for TearDown.
  int ReadFrame(uint16_t width, uint16_t height, std::initializer_list<FrameComponent> components,
                uint8_t grey_only = 0, uint8_t size_mode = SIZE_FULL) {
    Bytes bytes = JpegWriter().Sof0(width, height, components).Raw({0xFF, 0xD9}).bytes();
    OpenTestInput(Bytes(bytes.begin() + 2, bytes.end()));
    decoder.call.grey_only = grey_only;
    decoder.image.half_size = size_mode;
    if (decoder.image.image_handle != nullptr) GlobalFree(decoder.image.image_handle);
    decoder.image.image_handle = nullptr;
    return ReadFrameHeader(decoder);
  }
};

// One set of sampling factors, each pair horizontal then vertical, in the order of the frame's
// components.
struct LayoutCase {
  const char* name;
  std::vector<std::pair<uint8_t, uint8_t>> factors;
  uint8_t layout;  // LAYOUT_NONE: refused
};

class FrameLayoutTest : public HeadersTest, public ::testing::WithParamInterface<LayoutCase> {};

// The payload is put together by hand so that component counts and factors that no sound file has
// can be written too. Factors share one byte: {2, 1} becomes 0x21. Width and height are both 16,
// and the components are numbered from 1 with quantization table 0.
TEST_P(FrameLayoutTest, ClassifiesByBlockCounts) {
  const LayoutCase& c = GetParam();
  std::vector<FrameComponent> components;
  uint8_t id = 1;
  for (auto [h, v] : c.factors) components.push_back({id++, h, v, 0});
  Bytes payload{8, 0, 16, 0, 16, static_cast<uint8_t>(components.size())};
  for (const FrameComponent& fc : components) {
    payload.insert(payload.end(), {fc.id, static_cast<uint8_t>(fc.h << 4 | fc.v), 0});
  }
  OpenSegment(0xC0, payload);
  decoder.call.grey_only = 0;
  decoder.image.half_size = SIZE_FULL;
  int result = ReadFrameHeader(decoder);
  if (c.layout == LAYOUT_NONE) {
    EXPECT_EQ(result, -1);
    EXPECT_EQ(decoder.ErrorText, "test.jpg has a funny video format...\n");
  } else {
    EXPECT_EQ(result, 0) << decoder.ErrorText;
    EXPECT_EQ(decoder.frame.layout, c.layout);
  }
}

// What counts is the product of each component's factors, not their shape: 4x1 and 2x2 luma both
// have four blocks against one and one, so both give LAYOUT_411. Only the ratio matters when
// chroma has more than one block: 4, 2, 2 gives LAYOUT_422 and 4, 4, 4 gives LAYOUT_444. Unequal
// chroma (4, 2, 1), a ratio of eight to one and a factor of zero are refused. A single component
// is LAYOUT_Y whatever its nonzero factors.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameLayoutTest,
    ::testing::Values(LayoutCase{"luma_2x1", {{2, 1}, {1, 1}, {1, 1}}, LAYOUT_422},
                      LayoutCase{"luma_1x2", {{1, 2}, {1, 1}, {1, 1}}, LAYOUT_422},
                      LayoutCase{"luma_2x2", {{2, 2}, {1, 1}, {1, 1}}, LAYOUT_411},
                      LayoutCase{"luma_4x1", {{4, 1}, {1, 1}, {1, 1}}, LAYOUT_411},
                      LayoutCase{"all_1x1", {{1, 1}, {1, 1}, {1, 1}}, LAYOUT_444},
                      LayoutCase{"all_2x2", {{2, 2}, {2, 2}, {2, 2}}, LAYOUT_444},
                      LayoutCase{"y_2x2_chroma_1x2", {{2, 2}, {1, 2}, {1, 2}}, LAYOUT_422},
                      LayoutCase{"grey_1x1", {{1, 1}}, LAYOUT_Y},
                      LayoutCase{"grey_2x2", {{2, 2}}, LAYOUT_Y},
                      LayoutCase{"grey_15x15", {{15, 15}}, LAYOUT_Y},
                      LayoutCase{"two_components", {{1, 1}, {1, 1}}, LAYOUT_NONE},
                      LayoutCase{"four_components", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, LAYOUT_NONE},
                      LayoutCase{
                          "five_components", {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, LAYOUT_NONE},
                      LayoutCase{"no_components", {}, LAYOUT_NONE},
                      LayoutCase{"counts_2_2_1", {{2, 2}, {2, 1}, {1, 1}}, LAYOUT_NONE},
                      LayoutCase{"luma_4x2", {{4, 2}, {1, 1}, {1, 1}}, LAYOUT_NONE},
                      LayoutCase{"factor_zero", {{0, 1}, {1, 1}, {1, 1}}, LAYOUT_NONE},
                      LayoutCase{"grey_factor_zero", {{1, 0}}, LAYOUT_NONE}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// A picture size with its sampling factors, and the block grid, MCU count and blocks per MCU
// expected from them.
struct GeometryCase {
  uint16_t width, height;
  std::vector<std::pair<uint8_t, uint8_t>> factors;
  uint16_t blocks_across, blocks_down;
  uint32_t mcu_count;
  uint16_t blocks_per_mcu;
};

// The block grid is the size divided by 8, rounded up, then made even as the layout asks:
// LAYOUT_422 evens the width alone, LAYOUT_411 both directions. So 150x103 with 1x2 luma goes from
// 19x13 blocks to 20x13, and with 4x1 luma to 20x14. Dividing by the luma factors then drops any
// remainder: 20 x (13 / 2 = 6) is 120 MCUs. A single component keeps the odd grid. With factors
// 2x2 its 13x10 blocks give 6 x 5 groups of four, which are counted as 120 MCUs of one block each.
TEST_F(HeadersTest, FrameGeometry) {
  const GeometryCase cases[] = {
      {640, 480, {{2, 2}, {1, 1}, {1, 1}}, 80, 60, 1200, 6},
      {100, 75, {{1, 1}}, 13, 10, 130, 1},
      {100, 75, {{1, 1}, {1, 1}, {1, 1}}, 13, 10, 130, 3},
      {100, 75, {{2, 1}, {1, 1}, {1, 1}}, 14, 10, 70, 4},
      {100, 75, {{2, 2}, {1, 1}, {1, 1}}, 14, 10, 35, 6},
      // One component with factors 2x2: fewer MCUs than blocks when a block count is odd.
      {100, 75, {{2, 2}}, 13, 10, 6 * 5 * 4, 1},
      {150, 103, {{1, 2}, {1, 1}, {1, 1}}, 20, 13, 20 * 6, 4},
      {150, 103, {{4, 1}, {1, 1}, {1, 1}}, 20, 14, 5 * 14, 6},
      // More than 65535 MCUs: the count is not cut to 16 bits.
      {4000, 3000, {{1, 1}}, 500, 375, 187500, 1},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.factors.size());
    // SOF stores the height before the width, both high byte first: 3000 is 0x0B 0xB8.
    Bytes payload{8,
                  static_cast<uint8_t>(c.height >> 8),
                  static_cast<uint8_t>(c.height),
                  static_cast<uint8_t>(c.width >> 8),
                  static_cast<uint8_t>(c.width),
                  static_cast<uint8_t>(c.factors.size())};
    uint8_t id = 1;
    for (auto [h, v] : c.factors)
      payload.insert(payload.end(), {id++, static_cast<uint8_t>(h << 4 | v), 0});
    OpenSegment(0xC0, payload);
    decoder.call.grey_only = 0;
    decoder.image.half_size = SIZE_FULL;
    ASSERT_EQ(ReadFrameHeader(decoder), 0) << decoder.ErrorText;
    EXPECT_EQ(decoder.frame.blocks_across, c.blocks_across);
    EXPECT_EQ(decoder.frame.blocks_down, c.blocks_down);
    EXPECT_EQ(decoder.frame.mcu_count, c.mcu_count);
    EXPECT_EQ(decoder.frame.blocks_per_mcu, c.blocks_per_mcu);
    // Each pass makes a new image, so this one is freed here. If an assertion ends the test
    // earlier, TearDown frees it.
    decoder.image.image_handle = GlobalFree(decoder.image.image_handle);
  }
}

// The chroma blocks are still present in the interleaved data, so an MCU remains 2 + 1 + 1 = 4
// blocks although only the first component is decoded.
TEST_F(HeadersTest, GreyOnlyDecodesTheFirstComponentButCountsAllBlocks) {
  ASSERT_EQ(ReadFrame(32, 16, {{1, 2, 1, 0}, {2, 1, 1, 1}, {3, 1, 1, 1}}, 1), 0);
  EXPECT_EQ(decoder.frame.grey_output, 1);
  EXPECT_EQ(decoder.frame.blocks_per_mcu, 4);
  EXPECT_EQ(decoder.frame.components[0].decode_enabled, 1);
  EXPECT_EQ(decoder.frame.components[1].decode_enabled, 0);
  EXPECT_EQ(decoder.frame.components[2].decode_enabled, 0);
}

TEST_F(HeadersTest, PrecisionIsNotChecked) {
  Bytes bytes = JpegWriter().Sof0(8, 8, {{1, 1, 1, 0}}, 12).Raw({0xFF, 0xD9}).bytes();
  OpenTestInput(Bytes(bytes.begin() + 2, bytes.end()));
  decoder.call.grey_only = 0;
  decoder.image.half_size = SIZE_FULL;
  EXPECT_EQ(ReadFrameHeader(decoder), 0);
  EXPECT_EQ(decoder.frame.sample_precision, 12);
}

// The calls differ from an acceptable 8x8 grey frame in one value each, so each message belongs to
// that value. Table number 4 is the first beyond the four quantization tables, and 32768 is one
// more than a signed 16-bit width holds.
TEST_F(HeadersTest, FrameRefusals) {
  EXPECT_EQ(ReadFrame(0, 8, {{1, 1, 1, 0}}), -1);
  EXPECT_EQ(decoder.ErrorText, "test.jpg has no picture...\n");
  EXPECT_EQ(ReadFrame(8, 0, {{1, 1, 1, 0}}), -1);
  EXPECT_EQ(decoder.ErrorText, "test.jpg has no picture...\n");
  EXPECT_EQ(ReadFrame(8, 8, {{1, 1, 1, 4}}), -1);
  EXPECT_EQ(decoder.ErrorText, "test.jpg has a funny table number...\n");
  // Wider than a signed 16-bit width: no image can be made.
  EXPECT_EQ(ReadFrame(32768, 8, {{1, 1, 1, 0}}), -1);
  EXPECT_EQ(decoder.ErrorText, "out of memory...\n");
  EXPECT_EQ(decoder.image.image_handle, nullptr);
}

// The last two bytes are cut off, so the third component has its identifier but neither its
// factors nor its table number, while the length field still promises them.
TEST_F(HeadersTest, FrameHeaderCutShortReportsTheEnd) {
  Bytes bytes = JpegWriter().Sof0(8, 8, {{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}}).bytes();
  OpenTestInput(Bytes(bytes.begin() + 2, bytes.end() - 2));
  decoder.call.grey_only = 0;
  decoder.image.half_size = SIZE_FULL;
  EXPECT_EQ(ReadFrameHeader(decoder), -1);
  EXPECT_EQ(decoder.ErrorText, "Unexpected EOF test.jpg...\n");
}

// Both tables lie in one segment, so the reader has to go on until the segment's length is used
// up. The high half of a table's first byte gives the entry size and the low half its number: 0x13
// is 16-bit, table 3. Entries arrive in zigzag order and are stored in natural order.
TEST_F(HeadersTest, QuantTablesInZigzagOrderOneOrTwoPerSegment) {
  Bytes payload{0x00};
  for (int k = 0; k < 64; ++k) payload.push_back(static_cast<uint8_t>(k + 1));
  payload.push_back(0x13);  // 16-bit table 3
  for (int k = 0; k < 64; ++k) payload.insert(payload.end(), {static_cast<uint8_t>(k), 0x01});
  OpenSegment(0xDB, payload);
  ASSERT_EQ(ReadQuantTables(decoder), 0) << decoder.ErrorText;
  EXPECT_EQ(decoder.frame.quant_tables[0].factors[0], 1);
  EXPECT_EQ(decoder.frame.quant_tables[0].factors[1], 2);  // zigzag 1 is natural 1
  EXPECT_EQ(decoder.frame.quant_tables[0].factors[8], 3);  // zigzag 2 is natural 8
  EXPECT_EQ(decoder.frame.quant_tables[0].factors[63], 64);
  // Zigzag entry 2 was written as the bytes 0x02 0x01, high byte first, and lands at natural
  // position 8.
  EXPECT_EQ(decoder.frame.quant_tables[3].factors[8], 0x0201);
  EXPECT_EQ(decoder.frame.quant_defined[3], 1);
}

TEST_F(HeadersTest, QuantTableNumberAboveThreeIsRefused) {
  Bytes payload(65, 1);
  payload[0] = 0x04;
  OpenSegment(0xDB, payload);
  EXPECT_EQ(ReadQuantTables(decoder), -1);
  EXPECT_EQ(decoder.ErrorText, "test.jpg has a funny table number...\n");
}

// A slot is the table number, plus 4 for an AC table: DC 0 and 1 go to slots 0 and 1, AC 0 and 1
// to slots 4 and 5.
TEST_F(HeadersTest, HuffmanTablesGoToTheirSlotsInOrder) {
  JpegWriter tables;
  tables.StandardDht();
  // StandardDht writes four segments; join their payloads into one segment.
  Bytes payload;
  const Bytes& all = tables.bytes();
  for (size_t i = 0; i < all.size();) {
    // The length counts its own two bytes but not the marker, so the payload runs from i + 4 to i
    // + 2 + length, where the next segment starts.
    size_t length = all[i + 2] << 8 | all[i + 3];
    payload.insert(payload.end(), all.begin() + static_cast<long>(i) + 4,
                   all.begin() + static_cast<long>(i + 2 + length));
    i += 2 + length;
  }
  OpenSegment(0xC4, payload);
  ASSERT_EQ(ReadHuffmanTables(decoder), 0) << decoder.ErrorText;
  for (int slot : {0, 4, 1, 5}) EXPECT_EQ(decoder.frame.huffman_defined[slot], 1) << slot;
  EXPECT_EQ(decoder.frame.huffman_tables[4].symbol_count, 162);
  EXPECT_EQ(decoder.frame.huffman_tables[1].symbols[0], 0);
}

// A table with no codes is reported as lack of memory, not as a bad table.
TEST_F(HeadersTest, HuffmanTableRefusals) {
  Bytes empty_table(17, 0);  // DC table 0 with no codes
  OpenSegment(0xC4, empty_table);
  EXPECT_EQ(ReadHuffmanTables(decoder), -1);
  EXPECT_EQ(decoder.ErrorText, "out of memory...\n");

  // Number 4 for DC and for AC, class 2, and both halves out of range. The rest is a complete
  // table of one 1-bit code with its symbol, so only the first byte can be the reason for the
  // refusal.
  for (uint8_t bad : {0x04, 0x14, 0x20, 0xFF}) {
    Bytes table(18, 0);
    table[0] = bad;
    table[1] = 1;
    OpenSegment(0xC4, table);
    EXPECT_EQ(ReadHuffmanTables(decoder), -1) << int{bad};
    EXPECT_EQ(decoder.ErrorText, "test.jpg has a funny table number...\n");
  }
}

TEST_F(HeadersTest, RestartInterval) {
  OpenSegment(0xDD, {0x01, 0x2C});
  EXPECT_EQ(ReadRestartInterval(decoder), 0);
  EXPECT_EQ(decoder.frame.restart_interval, 300);
}

// The stored comment text ends in a zero, and an empty payload gives an empty string. Finding EOI
// after the empty application segment shows that skipping took the length field and nothing more.
TEST_F(HeadersTest, CommentsAndApplicationSegments) {
  OpenSegment(0xFE, {'K', 'x'});
  EXPECT_EQ(ReadComment(decoder), 0);
  EXPECT_STREQ(decoder.frame.comment_text, "Kx");
  OpenSegment(0xFE, {});
  EXPECT_EQ(ReadComment(decoder), 0);
  EXPECT_STREQ(decoder.frame.comment_text, "");
  OpenSegment(0xE0, {});
  EXPECT_EQ(SkipAppSegment(decoder), 0);
  EXPECT_EQ(NextMarker(decoder), 0xD9);
}

// The length includes its own two bytes, so 0 and 1 would leave a text of negative size. The bytes
// are written out here to get a length that disagrees with the data.
TEST_F(HeadersTest, CommentLengthBelowTwoIsOutOfMemory) {
  for (Bytes length : {Bytes{0x00, 0x00}, Bytes{0x00, 0x01}}) {
    length.insert(length.end(), {0x41, 0x42, 0xFF, 0xD9});
    OpenTestInput(length);
    EXPECT_EQ(ReadComment(decoder), -1);
    EXPECT_EQ(decoder.ErrorText, "out of memory...\n");
  }
}

// A length of 1 does not stop the skip at once: it runs over the EOI marker too and ends with the
// message for the end of the file.
TEST_F(HeadersTest, ApplicationSegmentLengthBelowTwoSkipsToTheEnd) {
  OpenTestInput({0x00, 0x01, 0x41, 0x42, 0xFF, 0xD9});
  EXPECT_EQ(SkipAppSegment(decoder), -1);
  EXPECT_EQ(decoder.ErrorText, "Unexpected EOF test.jpg...\n");
}

// Starts from a 16x16 frame with 2x2 luma and marks every Huffman and quantization table as
// defined. Only the flags are set, not table contents, so a test can clear one flag to make that
// table missing.
class ScanHeaderTest : public HeadersTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(ReadFrame(16, 16, {{1, 2, 2, 0}, {2, 1, 1, 1}, {3, 1, 1, 1}}), 0);
    for (int slot = 0; slot < 8; ++slot) decoder.frame.huffman_defined[slot] = 1;
    for (int table = 0; table < 4; ++table) decoder.frame.quant_defined[table] = 1;
  }
  int ReadScan(const Bytes& payload) {
    OpenSegment(0xDA, payload);
    return ReadScanHeader(decoder);
  }
};

// The scan names the components in reverse, so identifier 3 must resolve to frame index 2. The
// high half of a selector byte is the DC table and the low half the AC table: 0x23 is DC 2 and AC
// 3.
TEST_F(ScanHeaderTest, ReadsComponentsAndSelectors) {
  ASSERT_EQ(ReadScan({3, 3, 0x01, 2, 0x10, 1, 0x23, 0, 63, 0}), 0) << decoder.ErrorText;
  EXPECT_EQ(decoder.frame.scan_component_count, 3);
  EXPECT_EQ(decoder.frame.scan_components[0].frame_index, 2);
  EXPECT_EQ(decoder.frame.scan_components[0].ac_selector, 1);
  EXPECT_EQ(decoder.frame.scan_components[1].dc_selector, 1);
  EXPECT_EQ(decoder.frame.scan_components[2].dc_selector, 2);
  EXPECT_EQ(decoder.frame.scan_components[2].ac_selector, 3);
}

TEST_F(ScanHeaderTest, AnIdentifierNamedTwiceInTheFrameMeansTheFirst) {
  ASSERT_EQ(ReadFrame(16, 16, {{7, 1, 1, 0}, {7, 1, 1, 1}, {3, 1, 1, 1}}), 0);
  for (int slot = 0; slot < 8; ++slot) decoder.frame.huffman_defined[slot] = 1;
  for (int table = 0; table < 4; ++table) decoder.frame.quant_defined[table] = 1;
  ASSERT_EQ(ReadScan({1, 7, 0x00, 0, 63, 0}), 0);
  EXPECT_EQ(decoder.frame.scan_components[0].frame_index, 0);
}

// In order: an identifier the frame lacks, no components, five components, luma twice (4 + 4
// blocks), DC selector 4 and AC selector 4.
TEST_F(ScanHeaderTest, Refusals) {
  const std::pair<Bytes, const char*> cases[] = {
      {{1, 9, 0x00, 0, 63, 0}, "test.jpg has a funny scan component...\n"},
      {{0, 0, 63, 0}, "test.jpg has a funny scan component...\n"},
      {{5, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 63, 0}, "test.jpg has a funny scan component...\n"},
      // Luma listed twice: eight blocks where the buffer holds six.
      {{2, 1, 0x00, 1, 0x00, 0, 63, 0}, "test.jpg has a funny scan component...\n"},
      {{1, 1, 0x40, 0, 63, 0}, "test.jpg has a funny table number...\n"},
      {{1, 1, 0x04, 0, 63, 0}, "test.jpg has a funny table number...\n"},
  };
  for (const auto& [payload, message] : cases) {
    EXPECT_EQ(ReadScan(payload), -1);
    EXPECT_EQ(decoder.ErrorText, message);
  }
}

// Selector 0x01 needs AC table 1, which is slot 5, and component 2 uses quantization table 1. The
// Huffman flag is set again before the second scan, so that refusal can only come from the
// quantization table.
TEST_F(ScanHeaderTest, TablesThisFileNeverDefinedAreRefused) {
  decoder.frame.huffman_defined[5] = 0;
  EXPECT_EQ(ReadScan({1, 2, 0x01, 0, 63, 0}), -1);
  EXPECT_EQ(decoder.ErrorText, "test.jpg uses a table it doesn't define...\n");
  decoder.frame.huffman_defined[5] = 1;
  decoder.frame.quant_defined[1] = 0;
  EXPECT_EQ(ReadScan({1, 2, 0x01, 0, 63, 0}), -1);
  EXPECT_EQ(decoder.ErrorText, "test.jpg uses a table it doesn't define...\n");
}

}  // namespace
