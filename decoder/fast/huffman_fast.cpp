#include "decoder/fast/huffman_fast.h"

#include <bit>
#include <cstring>

#include "decoder/fast/fast_blocks.h"
#include "decoder/huffman.h"

static_assert(INPUT_BUFFER_SLACK >= BIT_WINDOW_SLACK,
              "a window over the input buffer reads behind it");

namespace {

bool fast_huffman = true;

// Where the bytes that the bit-by-bit reader would take as plain data end: the first 0xFF byte
// or the end of the buffer, found from `from` on. Kept while the buffer holds the same data.
struct PlainData {
  const uint8_t* from = nullptr;
  const uint8_t* limit = nullptr;
  uint32_t refills = 0;
};
PlainData plain;

// The window of the bit-by-bit reader's present state.
BitWindow OpenWindow() {
  const InputBuffer& in = decoder.scan.input_buffer;
  uint64_t cursor = static_cast<uint64_t>(in.cursor - in.start);
  uint64_t position;         // the next bit's number
  const uint8_t* first_new;  // the first byte that the reader has not entered yet
  if (decoder.scan.bit_mask != 0) {
    position = cursor * 8 + static_cast<uint64_t>(std::countl_zero(decoder.scan.bit_mask));
    first_new = in.cursor + 1;
  } else if (decoder.scan.fresh_byte) {
    position = cursor * 8;
    first_new = in.cursor;
  } else {
    position = cursor * 8 + 8;
    first_new = in.cursor + 1;
  }
  // The byte that the reader has entered is data, whatever its value. Past the end of the file
  // the window has no plain data, and so never moves: every symbol then goes the bit-by-bit way.
  const uint8_t* limit = in.end;
  if (first_new < in.end) {
    if (plain.refills != in.refills || first_new < plain.from || first_new > plain.limit) {
      auto* ff = static_cast<const uint8_t*>(
          std::memchr(first_new, 0xFF, static_cast<size_t>(in.end - first_new)));
      plain = {first_new, ff != nullptr ? ff : in.end, in.refills};
    }
    limit = plain.limit;
  }
  BitWindow w;
  OpenBitWindow(&w, in.start, in.end, position, limit);
  return w;
}

// Puts the bit-by-bit reader where the window stands, when it has taken bits.
void CloseWindow(const BitWindow& w, uint64_t opened_at) {
  uint64_t position = CloseBitWindow(&w);
  InputBuffer& in = decoder.scan.input_buffer;
  // The plain data behind the last stuffed pair that the window passed.
  if (w.stuffed != nullptr) plain = {w.stuffed + 1, w.limit, in.refills};
  if (position == opened_at) return;
  uint64_t last = LastBitBefore(&w, position);
  in.cursor = in.start + (last >> 3);
  PlaceBitReaderAfter(static_cast<unsigned>(last & 7));
}

// One symbol of `slot` and the bits that follow it by the bit-by-bit reader, from where the
// window stands; returns the window of the state it leaves.
[[gnu::noinline]] BitWindow DecodeUnitBitByBit(BitWindow w, uint64_t* opened_at, int slot,
                                               int size_mask, int* symbol, uint16_t* bits) {
  CloseWindow(w, *opened_at);
  SelectHuffmanTable(slot);
  *symbol = DecodeHuffmanSymbol();
  *bits = ReceiveBits(static_cast<uint8_t>(*symbol & size_mask));
  BitWindow opened = OpenWindow();
  *opened_at = BitWindowPosition(&opened);
  return opened;
}

// The slow unit of the fast reader: the symbol by the bit-by-bit reader.
struct BitByBitUnit {
  uint64_t* opened_at;
  void operator()(BitWindow* w, int slot, int size_mask, int* symbol, uint16_t* bits) {
    *w = DecodeUnitBitByBit(*w, opened_at, slot, size_mask, symbol, bits);
  }
};

}  // namespace

void OpenFastReader(FastReader* reader) {
  reader->window = OpenWindow();
  reader->opened_at = BitWindowPosition(&reader->window);
  std::memcpy(reader->dc_predictor, decoder.scan.dc_predictor, sizeof reader->dc_predictor);
  PlanMcu(&reader->plan, decoder.scan.block_buffer, reader->scratch);
}

void DecodeMcuFast(FastReader* reader) {
  // The window in locals, so that it can live in registers.
  BitWindow w = reader->window;
  uint64_t opened_at = reader->opened_at;
  BitByBitUnit slow{&opened_at};
  DecodeMcuBlocks(&w, slow, reader->plan, reader->dc_predictor);
  reader->window = w;
  reader->opened_at = opened_at;
  decoder.scan.current_block = decoder.scan.block_buffer + 64 * reader->plan.blocks;
}

void CloseFastReader(FastReader* reader) {
  CloseWindow(reader->window, reader->opened_at);
  std::memcpy(decoder.scan.dc_predictor, reader->dc_predictor, sizeof decoder.scan.dc_predictor);
}

void UseFastHuffman(bool use) {
  fast_huffman = use;
}

bool FastHuffmanInUse() {
  return fast_huffman;
}
