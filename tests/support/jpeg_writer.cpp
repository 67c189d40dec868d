// SPDX-License-Identifier: MIT
#include "tests/support/jpeg_writer.h"

#include <stdexcept>

#include "decoder/zigzag.h"

// Builds a JPEG stream by appending markers, segments and entropy-coded bits to one byte vector,
// in the order of the calls. Dht and DefineCodes fill the code maps that Symbol looks up, so a
// table has to be defined before a Block uses it. Bits collect in a small buffer and reach the
// vector one full byte at a time; Marker does not flush them, so FlushBits or Restart must end the
// coded data before another marker follows. The standard tables are built on first use and shared
// by reference.
const DhtTable& StandardLuminanceDc() {
  static const DhtTable table{{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                              {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
  return table;
}

const DhtTable& StandardChrominanceDc() {
  static const DhtTable table{{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
                              {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
  return table;
}

const DhtTable& StandardLuminanceAc() {
  static const DhtTable table{
      {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
      {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
       0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
       0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
       0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
       0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
       0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
       0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
       0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
       0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
       0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
       0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};
  return table;
}

const DhtTable& StandardChrominanceAc() {
  static const DhtTable table{
      {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
      {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
       0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
       0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
       0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
       0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
       0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
       0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
       0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
       0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
       0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
       0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};
  return table;
}

JpegWriter& JpegWriter::Marker(uint8_t code) {
  bytes_.push_back(0xFF);
  bytes_.push_back(code);
  return *this;
}

// The length is big-endian and has 16 bits, so a payload may have at most 65533 bytes. The 65
// bytes from Dqt give 67, written 00 43.
JpegWriter& JpegWriter::Segment(uint8_t code, const Bytes& payload) {
  Marker(code);
  size_t length = payload.size() + 2;
  bytes_.push_back(static_cast<uint8_t>(length >> 8));
  bytes_.push_back(static_cast<uint8_t>(length));
  bytes_.insert(bytes_.end(), payload.begin(), payload.end());
  return *this;
}

JpegWriter& JpegWriter::Raw(const Bytes& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

// The segment lists factors in zigzag order, so position k takes the factor at ZIGZAG_ORDER[k].
// Only the low byte of each is kept, so factors should not exceed 255.
JpegWriter& JpegWriter::Dqt(uint8_t table, const std::array<uint16_t, 64>& factors) {
  Bytes payload{table};
  for (int k = 0; k < 64; ++k) payload.push_back(static_cast<uint8_t>(factors[ZIGZAG_ORDER[k]]));
  return Segment(0xDB, payload);
}

JpegWriter& JpegWriter::DqtFlat(uint8_t table, uint16_t factor) {
  std::array<uint16_t, 64> factors;
  factors.fill(factor);
  return Dqt(table, factors);
}

JpegWriter& JpegWriter::Dht(uint8_t class_and_number, const DhtTable& table) {
  Bytes payload{class_and_number};
  payload.insert(payload.end(), table.counts.begin(), table.counts.end());
  payload.insert(payload.end(), table.symbols.begin(), table.symbols.end());
  DefineCodes(class_and_number, table);
  return Segment(0xC4, payload);
}

// Codes of one length count upwards, and moving to the next length appends a 0 bit. With the
// luminance DC counts 0, 1, 5, symbol 0 gets 00, symbols 1 to 5 get 010 to 110, and symbol 6 gets
// 1110.
JpegWriter& JpegWriter::DefineCodes(uint8_t class_and_number, const DhtTable& table) {
  // The canonical codes of T.81 Annex C, for the entropy coder.
  auto& codes = codes_[class_and_number];
  // A later definition replaces the whole table in that slot, so no code of the earlier one stays
  // usable.
  codes.clear();
  uint16_t code = 0;
  size_t k = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int i = 0; i < table.counts[length - 1]; ++i) {
      // Counts may promise more symbols than the list holds; the code still advances, but nothing
      // is read past the end.
      if (k < table.symbols.size())
        codes[table.symbols[k++]] = Code{code, static_cast<uint8_t>(length)};
      ++code;
    }
    code = static_cast<uint16_t>(code << 1);
  }
  return *this;
}

JpegWriter& JpegWriter::StandardDht() {
  Dht(0x00, StandardLuminanceDc());
  Dht(0x10, StandardLuminanceAc());
  Dht(0x01, StandardChrominanceDc());
  return Dht(0x11, StandardChrominanceAc());
}

// The frame header puts height before width, the reverse of the parameters here.
JpegWriter& JpegWriter::Sof0(uint16_t width, uint16_t height,
                             std::initializer_list<FrameComponent> components, uint8_t precision) {
  Bytes payload{precision,
                static_cast<uint8_t>(height >> 8),
                static_cast<uint8_t>(height),
                static_cast<uint8_t>(width >> 8),
                static_cast<uint8_t>(width),
                static_cast<uint8_t>(components.size())};
  for (const FrameComponent& c : components) {
    // Both sampling factors share one byte, horizontal in the high half: h 2 and v 1 give 0x21.
    payload.insert(payload.end(), {c.id, static_cast<uint8_t>(c.h << 4 | c.v), c.quant});
  }
  return Segment(0xC0, payload);
}

JpegWriter& JpegWriter::Dri(uint16_t interval) {
  return Segment(0xDD, {static_cast<uint8_t>(interval >> 8), static_cast<uint8_t>(interval)});
}

JpegWriter& JpegWriter::Sos(std::initializer_list<ScanSelector> selectors) {
  return Sos(std::vector<ScanSelector>(selectors));
}

JpegWriter& JpegWriter::Sos(const std::vector<ScanSelector>& selectors) {
  Bytes payload{static_cast<uint8_t>(selectors.size())};
  for (const ScanSelector& s : selectors) {
    payload.insert(payload.end(), {s.id, static_cast<uint8_t>(s.dc_table << 4 | s.ac_table)});
  }
  // The fixed values of a baseline scan: coefficients 0 to 63, with no successive approximation.
  payload.insert(payload.end(), {0, 63, 0});
  return Segment(0xDA, payload);
}

// A zero after each FF keeps a decoder from taking coded data for a marker. Marker, Segment and
// Raw append directly and so bypass this stuffing.
void JpegWriter::PutByte(uint8_t byte) {
  bytes_.push_back(byte);
  if (byte == 0xFF) bytes_.push_back(0x00);
}

// Sends the lowest `count` bits, highest first, and ignores those above. A count of 0 writes
// nothing, which Block relies on for values of size 0.
JpegWriter& JpegWriter::RawBits(uint32_t bits, int count) {
  for (int i = count - 1; i >= 0; --i) {
    bit_buffer_ = (bit_buffer_ << 1) | ((bits >> i) & 1);
    if (++bit_count_ == 8) {
      PutByte(static_cast<uint8_t>(bit_buffer_));
      bit_buffer_ = 0;
      bit_count_ = 0;
    }
  }
  return *this;
}

JpegWriter& JpegWriter::Symbol(uint8_t table, uint8_t symbol) {
  auto found = codes_[table].find(symbol);
  // A slot that was never defined is an empty map here, so it throws as well.
  if (found == codes_[table].end()) throw std::logic_error("symbol not in table");
  return RawBits(found->second.code, found->second.length);
}

JpegWriter& JpegWriter::FlushBits() {
  // With 3 bits pending this adds five 1 bits; on a byte boundary it adds nothing.
  if (bit_count_ > 0) RawBits(0xFF, 8 - bit_count_);
  return *this;
}

// The number wraps at 8, so 9 gives RST1. Decoders reset their DC prediction at a restart, so the
// caller must set its predictors to 0 too.
JpegWriter& JpegWriter::Restart(int n) {
  FlushBits();
  return Marker(static_cast<uint8_t>(0xD0 + (n & 7)));
}

namespace {

// The magnitude category of a value and its raw bits, as T.81 F.1.2.1 codes them.
void Categorise(int value, uint8_t* size, uint32_t* bits) {
  // The size is the bit length of the magnitude, and negative values are shifted up to start at 0:
  // 5 gives size 3 and bits 101, -5 gives size 3 and bits 010. Zero has size 0 and no bits.
  int magnitude = value < 0 ? -value : value;
  uint8_t s = 0;
  while (magnitude >> s) ++s;
  *size = s;
  *bits = static_cast<uint32_t>(value < 0 ? value + (1 << s) - 1 : value);
}

}  // namespace

JpegWriter& JpegWriter::Block(uint8_t dc, uint8_t ac, const Coefficients& coefficients,
                              int16_t* predictor) {
  // DC is coded as the difference from the previous block: 10 after a predictor of 7 codes 3, as
  // size 2 and bits 11.
  int diff = coefficients[0] - *predictor;
  *predictor = coefficients[0];
  uint8_t size;
  uint32_t bits;
  Categorise(diff, &size, &bits);
  Symbol(dc, size).RawBits(bits, size);
  int run = 0;
  for (int k = 1; k < 64; ++k) {
    int value = coefficients[ZIGZAG_ORDER[k]];
    if (value == 0) {
      ++run;
      continue;
    }
    // A symbol has room for a run of at most 15, so each 16 zeros become one 0xF0: a run of 35
    // takes two and leaves 3. Doing this only when a nonzero value turns up keeps trailing zeros
    // out of it.
    for (; run >= 16; run -= 16) Symbol(ac, 0xF0);
    Categorise(value, &size, &bits);
    // Three zeros and then -5 give symbol 0x33 followed by the bits 010.
    Symbol(ac, static_cast<uint8_t>(run << 4 | size)).RawBits(bits, size);
    run = 0;
  }
  // End of block stands for all trailing zeros. It is left out when coefficient 63 is nonzero,
  // since the block is then already full.
  if (run > 0) Symbol(ac, 0x00);
  return *this;
}

Coefficients DcOnly(int16_t dc) {
  Coefficients c{};
  c[0] = dc;
  return c;
}
