// Faster entropy decoding of whole MCUs: Huffman symbols through the lookup tables of
// huffman_lookup.h, and the bits through a bit window (bit_window.h) straight over the input
// buffer, wherever the bytes ahead are plain data. Wherever a symbol would reach a 0xFF byte
// (stuffing, a marker) or the end of the buffer, that symbol and its bits are decoded by the
// bit-by-bit reader of huffman.h, from exactly the state that reader would be in; so the cursor,
// the bit mask, the buffer contents, the messages and where they are reported are all as the
// bit-by-bit reader leaves them.
//
// The reader stays open over the MCUs of a restart interval: the bit-by-bit reader's state and
// the DC predictors are brought up to date when it closes (before anything else looks at them),
// and the bit-by-bit reader's state whenever a symbol goes the bit-by-bit way.
#pragma once

#include <cstdint>

#include "decoder/decoder_state.h"
#include "decoder/fast/bit_window.h"
#include "decoder/fast/mcu_plan.h"

struct FastReader {
  BitWindow window;
  uint64_t opened_at;  // the window's position when it was opened
  int16_t dc_predictor[MAX_COMPONENTS];
  McuPlan plan;
  int16_t scratch[64];  // where the coefficients go that nothing reads
};

// Opens the reader where the bit-by-bit reader stands, for the MCUs of the current scan.
void OpenFastReader(FastReader* reader);
// DecodeMcu's blocks through the fast reader: the same coefficients and samples in every entry
// that a writer reads, the same bit-reader state.
void DecodeMcuFast(FastReader* reader);
// Puts the bit-by-bit reader and the DC predictors where the fast reader stands.
void CloseFastReader(FastReader* reader);

// Test hook: false makes DecodeMcu use the bit-by-bit reader alone.
void UseFastHuffman(bool use);
bool FastHuffmanInUse();
