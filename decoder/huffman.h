// SPDX-License-Identifier: MIT
// Huffman decoding: the decoding arrays of a DHT table, and the bit reader over the input
// buffer with byte stuffing undone and stray markers reported.
#pragma once

#include <cstdint>

#include "decoder/decoder_state.h"

// counts[l] is the number of codes of length l, for l = 1..16 (counts[0] unused).
int DeriveHuffmanTable(Decode& decoder, int slot, const uint8_t counts[17], int total);
void SelectHuffmanTable(Decode& decoder, int slot);
uint8_t DecodeHuffmanSymbol(Decode& decoder);
uint16_t ReceiveBits(Decode& decoder, uint8_t count);
// Puts the bit reader on the byte at the cursor, as it stands once bits 0 to `last` of that byte
// (0 the highest) are taken.
inline void PlaceBitReaderAfter(Decode& decoder, unsigned last) {
  decoder.scan.bit_mask = static_cast<uint8_t>(0x80u >> (last + 1));
  decoder.scan.fresh_byte = 0;
  decoder.scan.current_byte = *decoder.scan.input_buffer.cursor;
}

// The code search of every Huffman decoder of the 1.1 decoder (T.81 F.2.2.3): the bit-by-bit
// reader's, the fast path's lookups and the parallel decode's; the true-colour entry points
// (truecolour/entry_points.h) decode with the library's own tables, which refuse what these
// accept. The code of `length` bits
// matches when it is no larger than the largest code of that length, and its symbol lies as far
// from the length's first symbol as the code lies from the smallest code. Returns the symbol,
// or -1 when the code does not match (the search goes on with one more bit). A code that
// matches beyond the symbols (only a table whose counts overfill the code space) gives 0.
inline int MatchCode(const HuffmanTable& table, int length, int32_t code) {
  if (code > table.max_code[length]) return -1;
  int32_t index = table.first_index[length] + code - table.min_code[length];
  return index < 0 || index >= table.symbol_count ? 0 : table.symbols[index];
}

// ExtendSign for the counts 1 to 15, without branches: value - 2^count + 1 below 2^(count - 1).
constexpr int16_t ExtendSignShort(uint16_t value, int count) {
  int below_half = (static_cast<int>(value) - (1 << (count - 1))) >> 31;  // -1 or 0
  return static_cast<int16_t>(value + (below_half & (1 - (1 << count))));
}

// The T.81 EXTEND of the `count`-bit number `value`; a count of 0 or of 16 and more leaves the
// value as it is.
constexpr int16_t ExtendSign(uint16_t value, uint8_t count) {
  if (count == 0 || count >= 16) return static_cast<int16_t>(value);
  return ExtendSignShort(value, count);
}
// Moves the bit reader to the next entropy-coded byte. -1 when it met a stray marker.
int NextEntropyByte(Decode& decoder);
