// Huffman decoding: the decoding arrays of a DHT table, and the bit reader over the input
// buffer with byte stuffing undone and stray markers reported.
#pragma once

#include <cstdint>

// counts[l] is the number of codes of length l, for l = 1..16 (counts[0] unused).
int DeriveHuffmanTable(int slot, const uint8_t counts[17], int total);
void SelectHuffmanTable(int slot);
uint8_t DecodeHuffmanSymbol();
uint16_t ReceiveBits(uint8_t count);
inline int16_t ExtendSign(uint16_t value, uint8_t count) {
  if (count == 0 || count >= 16) return static_cast<int16_t>(value);
  if (value < (1u << (count - 1))) return static_cast<int16_t>(value - (1 << count) + 1);
  return static_cast<int16_t>(value);
}
// Moves the bit reader to the next entropy-coded byte. -1 when it met a stray marker.
int NextEntropyByte();
