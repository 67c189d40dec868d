// Faster entropy decoding of whole MCUs: Huffman symbols through a lookup table of the next
// bits, and the bits read 64 at a time straight from the input buffer, wherever the bytes ahead
// are plain data. Wherever a symbol would reach a 0xFF byte (stuffing, a marker) or the end of
// the buffer, that symbol and its bits are decoded by the bit-by-bit reader of huffman.h, from
// exactly the state that reader would be in; so the cursor, the bit mask, the buffer contents,
// the messages and where they are reported are all as the bit-by-bit reader leaves them.
#pragma once

#include <cstdint>

// Lookup entries of one Huffman slot for the next LOOKUP_BITS bits: (length << 8) | symbol for
// a code of at most LOOKUP_BITS bits, 0 for a longer code. Built by DeriveHuffmanTable.
constexpr int LOOKUP_BITS = 9;
void BuildHuffmanLookup(int slot);

// DecodeMcu's blocks through the fast reader: the same coefficients and samples, the same
// bit-reader state.
void DecodeMcuFast();

// Test hook: false makes DecodeMcu use the bit-by-bit reader alone.
void UseFastHuffman(bool use);
bool FastHuffmanInUse();
