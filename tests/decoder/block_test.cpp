// SPDX-License-Identifier: MIT
// DecodeBlock: DC prediction, AC coefficients in zigzag order, dequantisation, the DC-only
// shortcut, the two transform paths and components decoded for their bits only.
#include <gtest/gtest.h>

#include <functional>

#include "decoder/block.h"
#include "decoder/headers.h"
#include "decoder/input_buffer.h"
#include "decoder/transform_reference.h"
#include "decoder/zigzag.h"
#include "tests/support/decode_helpers.h"

namespace {

// An AC table with a code for every symbol: symbols 0..253 of length 8, 254 and 255 of length 9.
const DhtTable& EverySymbol() {
  static const DhtTable table = [] {
    DhtTable s{};
    s.counts[7] = 254;
    s.counts[8] = 2;
    for (int i = 0; i < 256; ++i) s.symbols.push_back(static_cast<uint8_t>(i));
    return s;
  }();
  return table;
}

class DecodeBlockTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseTestInput(); }

  // Defines the tables, then opens `code` (given a writer that knows the tables' codes) as the
  // entropy-coded data of component 0, with quantisation table 0 all `factor` but Q[0] = dc_factor.
  void Open(const std::function<void(JpegWriter&)>& code, uint16_t factor = 1,
            uint16_t dc_factor = 1, bool half_size = false, uint8_t enabled = 1) {
    JpegWriter data;
    data.DefineCodes(0x00, StandardLuminanceDc()).DefineCodes(0x10, EverySymbol());
    code(data);
    data.FlushBits().Raw(Bytes(32, 0x00));
    JpegWriter tables;
    tables.Dht(0x00, StandardLuminanceDc()).Dht(0x10, EverySymbol()).Raw(data.bytes());
    OpenTestInput(tables.bytes());
    for (int t = 0; t < 2; ++t) {
      ASSERT_EQ(NextMarker(decoder), 0xC4);
      ASSERT_EQ(ReadHuffmanTables(decoder), 0);
    }
    for (uint16_t& q : decoder.frame.quant_tables[0].factors) q = factor;
    decoder.frame.quant_tables[0].factors[0] = dc_factor;
    decoder.frame.components[0] = ComponentInfo{1, 1, 1, 0, 1, enabled};
    decoder.frame.scan_components[0] = ScanComponent{1, 0, 0, 0};
    decoder.frame.component_count = 1;
    decoder.image.half_size = half_size ? 1 : 0;
    decoder.scan.dc_predictor[0] = 0;
    decoder.scan.bit_mask = 0;
    decoder.scan.fresh_byte = 1;
    decoder.scan.current_block = block_.data();
  }
  // Decodes one block into block_ (after filling it with `fill`).
  void Decode(int16_t fill = 0x5555) {
    block_.fill(fill);
    decoder.scan.current_block = block_.data();
    DecodeBlock(decoder, 0, 0);
  }

  std::array<int16_t, 64> block_{};
};

// Codes a DC difference: its magnitude category, then its raw bits.
void Dc(JpegWriter& w, int diff) {
  uint8_t size = 0;
  int magnitude = diff < 0 ? -diff : diff;
  while (magnitude >> size) ++size;
  w.Symbol(0x00, size)
      .RawBits(static_cast<uint32_t>(diff < 0 ? diff + (1 << size) - 1 : diff), size);
}

void Ac(JpegWriter& w, uint8_t symbol, uint32_t bits = 0) {
  w.Symbol(0x10, symbol).RawBits(bits, symbol & 15);
}

TEST_F(DecodeBlockTest, DcOnlyShortcutAtFullSize) {
  Open([](JpegWriter& w) { Dc(w, 3), Ac(w, 0x00); }, 1, 16);
  Decode();
  for (int16_t v : block_) ASSERT_EQ(v, 6);  // (3 * 16) >> 3
  Open([](JpegWriter& w) { Dc(w, -3), Ac(w, 0x00); }, 1, 10);
  Decode();
  for (int16_t v : block_) ASSERT_EQ(v, -4);  // -30 >> 3 rounds down
}

TEST_F(DecodeBlockTest, DcOnlyShortcutAtHalfSizeFillsTheCorner) {
  Open([](JpegWriter& w) { Dc(w, 3), Ac(w, 0x00); }, 1, 16, true);
  Decode();
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(block_[8 * y + x], (y < 4 && x < 4) ? 6 : 0);
  }
}

TEST_F(DecodeBlockTest, DcSymbolZeroKeepsThePredictor) {
  Open(
      [](JpegWriter& w) { Dc(w, 40), Ac(w, 0x00), Dc(w, 0), Ac(w, 0x00), Dc(w, -50), Ac(w, 0x00); },
      1, 8);
  Decode();
  EXPECT_EQ(block_[0], 40);
  Decode();
  EXPECT_EQ(block_[0], 40);
  EXPECT_EQ(decoder.scan.dc_predictor[0], 40);
  Decode();
  EXPECT_EQ(block_[0], -10);
}

TEST_F(DecodeBlockTest, EndOfBlockSymbolsOfEveryRun) {
  // Size 0 with runs 1 to 14 ends the block like 0x00: the next symbol is the next block's DC.
  for (uint8_t eob = 0x00; eob <= 0xE0; eob = static_cast<uint8_t>(eob + 0x10)) {
    Open([eob](JpegWriter& w) { Dc(w, 8), Ac(w, 0x01, 1), Ac(w, eob), Dc(w, 8), Ac(w, 0x00); }, 1,
         8);
    Decode();
    Decode();
    EXPECT_EQ(decoder.scan.dc_predictor[0], 16) << int{eob};
  }
}

TEST_F(DecodeBlockTest, CoefficientsArePlacedInZigzagOrderAndDequantised) {
  // Coefficient at zigzag 1 (natural 1), then run 1 to zigzag 3 (natural 16), then 0xF0 twice
  // (zigzag 4 to 35 skipped) and a value at zigzag 36 (natural 29).
  Open(
      [](JpegWriter& w) {
        Dc(w, 0);
        Ac(w, 0x02, 0b11);  // +3 at k = 1
        Ac(w, 0x12, 0b00);  // run 1, -3 at k = 3
        Ac(w, 0xF0), Ac(w, 0xF0);
        Ac(w, 0x01, 0b1);  // +1 at k = 36
        Ac(w, 0x00);
      },
      5, 5);
  Decode();
  std::array<int16_t, 64> expected{};
  expected[1] = 15;
  expected[16] = -15;
  expected[ZIGZAG_ORDER[36]] = 5;
  InverseTransform8x8(expected.data());
  EXPECT_EQ(block_, expected);
}

TEST_F(DecodeBlockTest, ZeroRunAtFortyEightEndsTheBlockWithoutStoring) {
  Open(
      [](JpegWriter& w) {
        Dc(w, 0);
        Ac(w, 0x01, 1);            // k = 1
        Ac(w, 0xF0), Ac(w, 0xF0);  // k = 2 -> 34
        Ac(w, 0xD1, 1);            // run 13: k = 47
        Ac(w, 0xF0);               // at k = 48: to 64, the block ends
        Dc(w, 16), Ac(w, 0x00);
      },
      1, 8);
  Decode();
  Decode();
  EXPECT_EQ(decoder.scan.dc_predictor[0], 16);  // the next block's DC follows directly
}

TEST_F(DecodeBlockTest, ARunPastTheLastPositionIsDropped) {
  // 0xF0 three times moves k to 49; a run of 15 then names position 64, which does not exist.
  Open(
      [](JpegWriter& w) {
        Dc(w, 0);
        for (int i = 0; i < 3; ++i) Ac(w, 0xF0);
        Ac(w, 0xF1, 1);
        Dc(w, 24), Ac(w, 0x00);
      },
      1, 8);
  Decode();
  for (int16_t v : block_) EXPECT_EQ(v, 0);  // nothing stored: a flat block of DC 0
  Decode();
  EXPECT_EQ(decoder.scan.dc_predictor[0], 24);
}

TEST_F(DecodeBlockTest, ABlockWithItsLastCoefficientAtSixtyThreeNeedsNoEndOfBlock) {
  Open(
      [](JpegWriter& w) {
        Dc(w, 0);
        for (int i = 0; i < 3; ++i) Ac(w, 0xF0);
        Ac(w, 0xE1, 1);  // run 14 from k = 49: position 63
        Dc(w, 8), Ac(w, 0x00);
      },
      1, 8);
  Decode();
  Decode();
  EXPECT_EQ(decoder.scan.dc_predictor[0], 8);
}

TEST_F(DecodeBlockTest, HalfSizeTransformsOnlyThePrescaledCorner) {
  Open(
      [](JpegWriter& w) {
        Dc(w, 40);
        Ac(w, 0x03, 0b000);  // -7 at natural 1
        Ac(w, 0x51, 0b1);    // run 5: k = 7 is natural 10 (row 1, column 2)
        Ac(w, 0x00);
      },
      24, 8, true);
  Decode(0);
  std::array<int16_t, 64> expected{};
  expected[0] = 40;  // (40 * 8) >> 3
  expected[1] = static_cast<int16_t>((-7 * 24) >> 3);
  expected[10] = 3;  // (1 * 24) >> 3
  InverseTransform4x4(expected.data());
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(block_[8 * y + x], expected[8 * y + x]);
  }
}

TEST_F(DecodeBlockTest, HalfSizeWithAllAcOutsideTheCornerIsFlat) {
  Open(
      [](JpegWriter& w) {
        Dc(w, 13);
        Ac(w, 0xD1, 1);  // run 13: k = 14 is natural 4 (row 0, column 4), outside the corner
        Ac(w, 0x00);
      },
      7, 9, true);
  Decode(0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(block_[8 * y + x], (13 * 9) >> 3);
  }
  EXPECT_EQ(block_[4], 1);  // left as decoded
}

TEST_F(DecodeBlockTest, DequantisationProductsWrapToSixteenBits) {
  Open(
      [](JpegWriter& w) {
        Dc(w, 1000);
        Ac(w, 0x0A, 1000);  // +1000 at natural 1
        Ac(w, 0x00);
      },
      100, 100);
  Decode();
  std::array<int16_t, 64> expected{};
  expected[0] = static_cast<int16_t>(100000);
  expected[1] = static_cast<int16_t>(100000);
  InverseTransform8x8(expected.data());
  EXPECT_EQ(block_, expected);
}

TEST_F(DecodeBlockTest, AComponentNotShownKeepsItsQuantisedCoefficients) {
  Open([](JpegWriter& w) { Dc(w, 5), Ac(w, 0x12, 0b11), Ac(w, 0x00), Dc(w, 2), Ac(w, 0x00); }, 9, 9,
       false, 0);
  Decode();
  std::array<int16_t, 64> expected{};
  expected[0] = 5;
  expected[8] = 3;  // run 1: k = 2 is natural 8
  EXPECT_EQ(block_, expected);
  Decode();
  EXPECT_EQ(block_[0], 7);  // the predictor still moves
}

TEST_F(DecodeBlockTest, TheBlockPointerMovesOnEveryPath) {
  Open([](JpegWriter& w) { Dc(w, 1), Ac(w, 0x00); }, 1, 1, false, 0);
  int16_t blocks[128] = {};
  decoder.scan.current_block = blocks;
  DecodeBlock(decoder, 0, 0);
  EXPECT_EQ(decoder.scan.current_block, blocks + 64);
}

}  // namespace
