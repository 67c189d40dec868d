#include "decoder/huffman_fast.h"

#include <bit>
#include <cstring>

#include <emmintrin.h>

#include "decoder/block.h"
#include "decoder/huffman.h"
#include "decoder/huffman_lookup.h"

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
  const InputBuffer& in = decoder.input_buffer;
  uint64_t cursor = static_cast<uint64_t>(in.cursor - in.start);
  uint64_t position;         // the next bit's number
  const uint8_t* first_new;  // the first byte that the reader has not entered yet
  if (decoder.bit_mask != 0) {
    position = cursor * 8 + static_cast<uint64_t>(std::countl_zero(decoder.bit_mask));
    first_new = in.cursor + 1;
  } else if (decoder.fresh_byte) {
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
  InputBuffer& in = decoder.input_buffer;
  // The plain data behind the last stuffed pair that the window passed.
  if (w.stuffed != nullptr) plain = {w.stuffed + 1, w.limit, in.refills};
  if (position == opened_at) return;
  uint64_t last = LastBitBefore(&w, position);
  in.cursor = in.start + (last >> 3);
  decoder.bit_mask = static_cast<uint8_t>(0x80u >> ((last & 7) + 1));
  decoder.fresh_byte = 0;
  decoder.current_byte = *in.cursor;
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

// One symbol of `slot` and the bits that follow it, for an entry without the value or without
// enough bits in the window: `size_mask` picks the bit count out of the symbol (all of it for
// DC, the low four bits for AC). Fast where the window allows, else by the bit-by-bit reader.
inline void DecodeUnit(BitWindow* w, uint64_t* opened_at, int slot, LookupEntry entry,
                       int size_mask, int* symbol, uint16_t* bits) {
  if (!EntryIsWhole(entry)) {
    int length = EntryCodeLength(entry);
    int value = EntrySymbol(entry);
    if (length == 0) LookUpLongCode(slot, w->bits, &length, &value);
    int size = value & size_mask;
    auto taken = static_cast<unsigned>(length + size);
    if (size <= 16 && taken <= w->count) {
      *symbol = value;
      *bits = static_cast<uint16_t>(((w->bits << length) >> (63 - size)) >> 1);
      SkipBits(w, taken);
      return;
    }
  }
  *w = DecodeUnitBitByBit(*w, opened_at, slot, size_mask, symbol, bits);
}

// The DC difference of the next block.
inline int16_t DecodeDcDifference(BitWindow* w, uint64_t* opened_at, int slot) {
  RefillBitWindow(w);
  LookupEntry entry = huffman_lookups[slot][PeekBits(w, LOOKUP_BITS)];
  unsigned taken = EntryTaken(entry);
  if (taken <= w->count) [[likely]] {
    SkipBits(w, taken);
    return static_cast<int16_t>(EntryValue(entry));
  }
  int size;
  uint16_t bits;
  DecodeUnit(w, opened_at, slot, entry, 0xFF, &size, &bits);
  return DcDifference(bits, size);
}

// The AC coefficients of one block, each stored at target[places[k + 1]] for its zigzag
// position k. True when one was stored (every stored coefficient is non-zero).
inline bool DecodeAcCoefficients(BitWindow* w, uint64_t* opened_at, int slot, int16_t* target,
                                 const uint8_t* places) {
  const PairEntry* pairs = huffman_pair_lookups[slot - 4];
  uint32_t any_ac = 0;
  unsigned k = 1;  // the next zigzag position
  while (k < 64) {
    RefillBitWindow(w);
    PairEntry entry = pairs[PeekBits(w, LOOKUP_BITS)];
    LookupEntry first_entry = PairFirst(entry);
    unsigned taken = EntryTaken(first_entry);
    if (taken <= w->count) [[likely]] {
      uint16_t first_value = EntryValue(first_entry);
      unsigned first = k + EntryStep(first_entry);  // the step: the run and the coefficient
      if (first < 64) [[likely]] {
        SkipBits(w, taken);
        LookupEntry second_entry = PairSecond(entry);
        uint16_t second_value = EntryValue(second_entry);
        unsigned second = first + EntryStep(second_entry);
        if (second > 64) {  // the block's end, or a run past it: the value is dropped
          target[places[first]] = static_cast<int16_t>(first_value);
          any_ac |= first_value;
          break;
        }
        // Without a second symbol, `second` is `first` and the second store is overwritten.
        target[places[second]] = static_cast<int16_t>(second_value);
        target[places[first]] = static_cast<int16_t>(first_value);
        any_ac |= first_value | second_value;
        k = second;
        continue;
      }
      // The first symbol ends the block (its last position, its end, or a run past it): the
      // symbol behind it is not the block's.
      SkipBits(w, PairTakenByFirst(entry));
      if (first == 64) {
        target[places[first]] = static_cast<int16_t>(first_value);
        any_ac |= first_value;
      }
      break;
    }
    int rs;
    uint16_t bits;
    LookupEntry single = huffman_lookups[slot][PeekBits(w, LOOKUP_BITS)];
    DecodeUnit(w, opened_at, slot, single, 0x0F, &rs, &bits);
    int size = AcSize(static_cast<uint8_t>(rs));
    k += AcStep(static_cast<uint8_t>(rs));
    if (size == 0) continue;
    if (k > 64) break;  // a run past the last position: the value is dropped
    target[places[k]] = ExtendSignShort(bits, size);
    any_ac = 1;
  }
  return any_ac != 0;
}

// Sets the 64 entries of a block to 0.
inline void ClearBlock(int16_t* block) {
  for (int i = 0; i < 64; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block + i), _mm_setzero_si128());
}

// The DC and AC coefficients of the block; true when an AC coefficient was stored.
inline bool DecodeBlockFast(BitWindow* w, uint64_t* opened_at, const BlockPlan& p,
                            int16_t* dc_predictor) {
  int16_t diff = DecodeDcDifference(w, opened_at, p.dc_slot);
  int16_t& predictor = dc_predictor[p.frame_index];
  predictor = PredictDc(predictor, diff);
  int16_t* block = p.block;
  if (p.clear) ClearBlock(block);
  block[0] = predictor;
  return DecodeAcCoefficients(w, opened_at, p.ac_slot, block, p.places);
}

// Samples of the blocks that are reconstructed, as ReconstructBlock makes them. At half size the
// blocks with AC coefficients go through the transform four at a time.
struct Reconstruction {
  int waiting = 0;  // half-size blocks whose transform is still to come
  int16_t* blocks[4];
  const QuantTable* quant[4];
};

inline void Reconstruct(Reconstruction& r, const BlockPlan& p, bool any_ac) {
  const QuantTable& q = decoder.quant_tables[decoder.components[p.frame_index].quant_selector];
  if (!p.half_size || !any_ac) {
    ReconstructBlock(p.block, q, any_ac, p.half_size != 0);
    return;
  }
  r.blocks[r.waiting] = p.block;
  r.quant[r.waiting] = &q;
  if (++r.waiting == 4) {
    ReconstructHalfSizeBlocks(r.blocks, r.quant, 4);
    r.waiting = 0;
  }
}

inline void FinishReconstruction(const Reconstruction& r) {
  if (r.waiting != 0) ReconstructHalfSizeBlocks(r.blocks, r.quant, r.waiting);
}

}  // namespace

void OpenFastReader(FastReader* reader) {
  reader->window = OpenWindow();
  reader->opened_at = BitWindowPosition(&reader->window);
  std::memcpy(reader->dc_predictor, decoder.dc_predictor, sizeof reader->dc_predictor);
  PlanMcu(&reader->plan, decoder.block_buffer, reader->scratch);
}

void DecodeMcuFast(FastReader* reader) {
  // The window in locals, so that it can live in registers.
  BitWindow w = reader->window;
  uint64_t opened_at = reader->opened_at;
  Reconstruction reconstruction;
  for (int n = 0; n < reader->plan.blocks; ++n) {
    const BlockPlan& p = reader->plan.block[n];
    bool any_ac = DecodeBlockFast(&w, &opened_at, p, reader->dc_predictor);
    if (p.reconstruct) Reconstruct(reconstruction, p, any_ac);
  }
  FinishReconstruction(reconstruction);
  reader->window = w;
  reader->opened_at = opened_at;
  decoder.current_block = decoder.block_buffer + 64 * reader->plan.blocks;
}

void CloseFastReader(FastReader* reader) {
  CloseWindow(reader->window, reader->opened_at);
  std::memcpy(decoder.dc_predictor, reader->dc_predictor, sizeof decoder.dc_predictor);
}

void UseFastHuffman(bool use) {
  fast_huffman = use;
}

bool FastHuffmanInUse() {
  return fast_huffman;
}
