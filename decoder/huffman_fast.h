// Faster entropy decoding of whole MCUs: Huffman symbols through a lookup table of the next
// bits (for short codes together with the coefficient's bits, already sign-extended), and the
// bits read 64 at a time straight from the input buffer, wherever the bytes ahead are plain
// data. Wherever a symbol would reach a 0xFF byte (stuffing, a marker) or the end of the
// buffer, that symbol and its bits are decoded by the bit-by-bit reader of huffman.h, from
// exactly the state that reader would be in; so the cursor, the bit mask, the buffer contents,
// the messages and where they are reported are all as the bit-by-bit reader leaves them.
//
// The reader stays open over the MCUs of a restart interval: the bit-by-bit reader's state is
// brought up to date when it closes (before anything else looks at it) and whenever a symbol
// goes the bit-by-bit way.
#pragma once

#include <array>
#include <cstdint>

// Lookup entries of one Huffman slot for the next LOOKUP_BITS bits. Built by
// DeriveHuffmanTable.
constexpr int LOOKUP_BITS = 10;
void BuildHuffmanLookup(int slot);

// The fast reader's view of the bit reader. Every bit from the next one to be taken up to
// `limit` (the first 0xFF byte or the buffer's end from where the bit-by-bit reader stood) is a
// plain data bit. `bits` holds the next `count` of them, left-aligned, and `next` is the byte
// after them: the next bit's index in the buffer is 8 (next - start) - count.
//
// A stuffed pair FF 00 at the limit is passed as the bit-by-bit reader passes it: the FF gives
// no bits, and the 00, overwritten with FF, gives the data byte 0xFF. `stuffed` is that byte
// while bits from before it are in the window (or until the window takes a bit of it); the
// next bit's index then skips the FF.
struct BitWindow {
  const uint8_t* start;
  const uint8_t* next;
  const uint8_t* limit;
  const uint8_t* fast_end;  // eight bytes from below here all lie before the limit
  const uint8_t* stuffed;   // the data byte of a stuffed pair in the window, or null
  uint64_t bits;
  unsigned count;
};

// Entry k + 1: the entry of a block where the coefficient of zigzag position k goes.
using ZigzagMap = std::array<uint8_t, 65>;

// What one block of the MCU needs: where its entries go and which of them are ever read.
struct BlockPlan {
  int16_t* block;            // the BlockBuffer's block, or scratch when nothing reads it
  const uint8_t* places;     // a ZigzagMap: entries that no writer reads share one place
  uint8_t frame_index;       // dc_predictor, quantisation, decode_enabled
  uint8_t dc_slot, ac_slot;  // Huffman slots
  uint8_t reconstruct;       // 1: samples are made (decode_enabled)
  uint8_t clear;             // 1: the coefficients are stored, so the block starts cleared
  uint8_t half_size;
};

constexpr int MAX_PLANNED_BLOCKS = 16;

struct FastReader {
  BitWindow window;
  uint64_t opened_at;  // the bit index where the window was opened
  int blocks;          // planned blocks of one MCU
  BlockPlan plan[MAX_PLANNED_BLOCKS];
};

// Opens the reader where the bit-by-bit reader stands, for the MCUs of the current scan.
void OpenFastReader(FastReader* reader);
// DecodeMcu's blocks through the fast reader: the same coefficients and samples in every entry
// that a writer reads, the same bit-reader state.
void DecodeMcuFast(FastReader* reader);
// Puts the bit-by-bit reader where the fast reader stands.
void CloseFastReader(FastReader* reader);

// Test hook: false makes DecodeMcu use the bit-by-bit reader alone.
void UseFastHuffman(bool use);
bool FastHuffmanInUse();
