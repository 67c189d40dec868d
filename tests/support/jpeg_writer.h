// SPDX-License-Identifier: MIT
// Hand-made JPEG streams for the tests: segments byte by byte, and a small baseline entropy
// coder that turns coefficient blocks into Huffman-coded data with byte stuffing.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

using Bytes = std::vector<uint8_t>;
using Coefficients = std::array<int16_t, 64>;  // natural order, 8 * v + u

struct FrameComponent {
  uint8_t id, h, v, quant;
};
struct ScanSelector {
  uint8_t id, dc_table, ac_table;
};

// The Huffman tables of ITU-T T.81 Annex K.3: counts of lengths 1..16, then the symbols.
struct DhtTable {
  std::array<uint8_t, 16> counts;
  std::vector<uint8_t> symbols;
};
const DhtTable& StandardLuminanceDc();
const DhtTable& StandardLuminanceAc();
const DhtTable& StandardChrominanceDc();
const DhtTable& StandardChrominanceAc();

class JpegWriter {
 public:
  JpegWriter& Soi() { return Marker(0xD8); }
  JpegWriter& Eoi() { return Marker(0xD9); }
  JpegWriter& Marker(uint8_t code);
  // FF code, a length that counts itself, then the payload.
  JpegWriter& Segment(uint8_t code, const Bytes& payload);
  JpegWriter& Raw(const Bytes& bytes);

  // One 8-bit table; `factors` in natural order.
  JpegWriter& Dqt(uint8_t table, const std::array<uint16_t, 64>& factors);
  JpegWriter& DqtFlat(uint8_t table, uint16_t factor);
  JpegWriter& Dht(uint8_t class_and_number, const DhtTable& table);
  // Gives the entropy coder a table's codes without writing its segment.
  JpegWriter& DefineCodes(uint8_t class_and_number, const DhtTable& table);
  // DC and AC tables 0 (luminance) and 1 (chrominance) of Annex K.
  JpegWriter& StandardDht();
  JpegWriter& Sof0(uint16_t width, uint16_t height,
                   std::initializer_list<FrameComponent> components, uint8_t precision = 8);
  JpegWriter& Dri(uint16_t interval);
  JpegWriter& Sos(std::initializer_list<ScanSelector> selectors);
  JpegWriter& Sos(const std::vector<ScanSelector>& selectors);

  // Entropy-codes one block with DC table slot `dc` and AC table `ac` (class-and-number bytes as
  // given to Dht), predicting DC from `predictor`, which it updates.
  JpegWriter& Block(uint8_t dc, uint8_t ac, const Coefficients& coefficients, int16_t* predictor);
  // Codes one symbol of a table, then `count` raw bits of `bits`.
  JpegWriter& Symbol(uint8_t table, uint8_t symbol);
  JpegWriter& RawBits(uint32_t bits, int count);
  // Pads the last byte with 1 bits, as encoders do before a marker.
  JpegWriter& FlushBits();
  // FlushBits, then RSTn.
  JpegWriter& Restart(int n);

  const Bytes& bytes() const { return bytes_; }

 private:
  void PutByte(uint8_t byte);
  struct Code {
    uint16_t code;
    uint8_t length;
  };
  Bytes bytes_;
  std::map<uint8_t, std::map<uint8_t, Code>> codes_;  // by class-and-number, then symbol
  uint32_t bit_buffer_ = 0;
  int bit_count_ = 0;
};

// A flat block: only the DC coefficient.
Coefficients DcOnly(int16_t dc);
