// The block decoding of the fast entropy decoder over a bit window: a block's DC difference and
// AC coefficients through the lookup tables of huffman_lookup.h, and the samples of the blocks
// that are reconstructed, for the MCUs of an McuPlan. Wherever the window does not hold a
// symbol whole (a long code near the window's end, a 0xFF, the end of the buffer), the symbol
// and its bits go to the caller's slow unit, called as
//   slow(window, slot, size_mask, &symbol, &bits)
// which delivers them (the sequential fast reader: by the bit-by-bit reader, huffman_fast.cpp)
// or gives up (a worker of the parallel decode, segment_decode.h).
#pragma once

#include <cstdint>

#include <emmintrin.h>

#include "decoder/block.h"
#include "decoder/decoder_state.h"
#include "decoder/fast/bit_window.h"
#include "decoder/fast/huffman_lookup.h"
#include "decoder/fast/mcu_plan.h"

// One symbol of `slot` and the bits that follow it, for an entry without the value or without
// enough bits in the window: `size_mask` picks the bit count out of the symbol (all of it for
// DC, the low four bits for AC). Fast where the window allows, else by the slow unit.
template <typename SlowUnit>
inline void DecodeUnit(BitWindow* w, SlowUnit& slow, int slot, LookupEntry entry, int size_mask,
                       int* symbol, uint16_t* bits) {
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
  slow(w, slot, size_mask, symbol, bits);
}

// The DC difference of the next block.
template <typename SlowUnit>
inline int16_t DecodeDcDifference(BitWindow* w, SlowUnit& slow, int slot) {
  RefillBitWindow(w);
  LookupEntry entry = huffman_lookups[slot][PeekBits(w, LOOKUP_BITS)];
  unsigned taken = EntryTaken(entry);
  if (taken <= w->count) [[likely]] {
    SkipBits(w, taken);
    return static_cast<int16_t>(EntryValue(entry));
  }
  int size;
  uint16_t bits;
  DecodeUnit(w, slow, slot, entry, 0xFF, &size, &bits);
  return DcDifference(bits, size);
}

// The AC coefficients of one block, each stored at target[places[k + 1]] for its zigzag
// position k. True when one was stored (every stored coefficient is non-zero).
template <typename SlowUnit>
inline bool DecodeAcCoefficients(BitWindow* w, SlowUnit& slow, int slot, int16_t* target,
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
    DecodeUnit(w, slow, slot, single, 0x0F, &rs, &bits);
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
template <typename SlowUnit>
inline bool DecodeBlockFast(BitWindow* w, SlowUnit& slow, const BlockPlan& p,
                            int16_t* dc_predictor) {
  int16_t diff = DecodeDcDifference(w, slow, p.dc_slot);
  int16_t& predictor = dc_predictor[p.frame_index];
  predictor = PredictDc(predictor, diff);
  int16_t* block = p.block;
  if (p.clear) ClearBlock(block);
  block[0] = predictor;
  return DecodeAcCoefficients(w, slow, p.ac_slot, block, p.places);
}

// Samples of the blocks that are reconstructed, as ReconstructBlock makes them. At half size the
// blocks with AC coefficients go through the transform four at a time.
struct Reconstruction {
  int waiting = 0;  // half-size blocks whose transform is still to come
  int16_t* blocks[4];
  const QuantTable* quant[4];
};

inline void Reconstruct(Reconstruction& r, const BlockPlan& p, bool any_ac) {
  const QuantTable& q =
      decoder.frame.quant_tables[decoder.frame.components[p.frame_index].quant_selector];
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

// The blocks of one MCU by its plan: their coefficients, and the samples of the blocks that are
// reconstructed.
template <typename SlowUnit>
inline void DecodeMcuBlocks(BitWindow* w, SlowUnit& slow, const McuPlan& plan,
                            int16_t* dc_predictor) {
  Reconstruction reconstruction;
  for (int n = 0; n < plan.blocks; ++n) {
    const BlockPlan& p = plan.block[n];
    bool any_ac = DecodeBlockFast(w, slow, p, dc_predictor);
    if (p.reconstruct) Reconstruct(reconstruction, p, any_ac);
  }
  FinishReconstruction(reconstruction);
}
