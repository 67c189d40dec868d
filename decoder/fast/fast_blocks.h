// SPDX-License-Identifier: MIT
// The block decoding of the fast entropy decoder over a bit reader: a block's DC difference and
// AC coefficients through the lookup tables of huffman_lookup.h, and the samples of the blocks
// that are reconstructed, for the MCUs of an McuPlan. The register always holds the bits a
// symbol needs (zeros behind the data, bit_reader.h), so nothing here asks for them; a
// coefficient of more than 16 bits gives up on the data. Whether the MCU stands is asked once,
// after it (ReadPastTheData): its caller then decodes it again the 1.1 decoder's way, or stops.
#pragma once

#include <cstdint>

#include <emmintrin.h>

#include "decoder/block.h"
#include "decoder/decoder_state.h"
#include "decoder/fast/bit_reader.h"
#include "decoder/fast/huffman_lookup.h"
#include "decoder/fast/mcu_plan.h"

// One symbol of the slot and the bits that follow it, for an entry without the value or without
// enough bits in the lookup: `size_mask` picks the bit count out of the symbol (all of it for
// DC, the low four bits for AC). A count above 16 gives up on the data and delivers nothing.
inline void DecodeUnit(BitReader* r, const SlotLookup& slot, LookupEntry entry, int size_mask,
                       int* symbol, uint16_t* bits) {
  int length = EntryCodeLength(entry);
  int value = EntrySymbol(entry);
  if (length == 0) LookUpLongCode(*slot.table, r->bits, &length, &value);
  int size = value & size_mask;
  if (size > 16) [[unlikely]] {
    GiveUpOnData(r);
    *symbol = 0;
    *bits = 0;
    return;
  }
  *symbol = value;
  *bits = static_cast<uint16_t>(((r->bits << length) >> (63 - size)) >> 1);
  SkipBits(r, static_cast<unsigned>(length + size));
}

// The DC difference of the next block.
inline int16_t DecodeDcDifference(BitReader* r, const SlotLookup& slot) {
  RefillBits(r);
  LookupEntry entry = slot.entries[PeekBits(r, LOOKUP_BITS)];
  if (EntryIsWhole(entry)) [[likely]] {
    SkipBits(r, EntryTaken(entry));
    return static_cast<int16_t>(EntryValue(entry));
  }
  int size;
  uint16_t bits;
  DecodeUnit(r, slot, entry, 0xFF, &size, &bits);
  return DcDifference(bits, size);
}

// The AC coefficients of one block, each stored at target[places[k + 1]] for its zigzag
// position k. True when one was stored (every stored coefficient is non-zero).
inline bool DecodeAcCoefficients(BitReader* r, const SlotLookup& slot, int16_t* target,
                                 const uint8_t* places) {
  const PairEntry* pairs = slot.pairs;
  uint32_t any_ac = 0;
  unsigned k = 1;  // the next zigzag position
  while (k < 64) {
    RefillBits(r);
    PairEntry entry = pairs[PeekBits(r, LOOKUP_BITS)];
    LookupEntry first_entry = PairFirst(entry);
    if (EntryIsWhole(first_entry)) [[likely]] {
      uint16_t first_value = EntryValue(first_entry);
      unsigned first = k + EntryStep(first_entry);  // the step: the run and the coefficient
      if (first < 64) [[likely]] {
        SkipBits(r, EntryTaken(first_entry));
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
      SkipBits(r, PairTakenByFirst(entry));
      if (first == 64) {
        target[places[first]] = static_cast<int16_t>(first_value);
        any_ac |= first_value;
      }
      break;
    }
    int rs;
    uint16_t bits;
    LookupEntry single = slot.entries[PeekBits(r, LOOKUP_BITS)];
    DecodeUnit(r, slot, single, 0x0F, &rs, &bits);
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
inline bool DecodeBlockFast(BitReader* r, const BlockPlan& p, int16_t* dc_predictor) {
  int16_t diff = DecodeDcDifference(r, p.dc);
  int16_t& predictor = dc_predictor[p.frame_index];
  predictor = PredictDc(predictor, diff);
  int16_t* block = p.block;
  if (p.clear) ClearBlock(block);
  block[0] = predictor;
  return DecodeAcCoefficients(r, p.ac, block, p.places);
}

// Samples of the blocks that are reconstructed, as ReconstructBlock makes them. At half size the
// blocks with AC coefficients go through the transform four at a time.
struct Reconstruction {
  int waiting = 0;  // half-size blocks whose transform is still to come
  int16_t* blocks[4];
  const QuantTable* quant[4];
};

inline void Reconstruct(Reconstruction& r, const BlockPlan& p, bool any_ac) {
  const QuantTable& q = *p.quant;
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
// reconstructed. Whether they stand is for the caller to ask (ReadPastTheData).
inline void DecodeMcuBlocks(BitReader* r, const McuPlan& plan, int16_t* dc_predictor) {
  Reconstruction reconstruction;
  for (int n = 0; n < plan.blocks; ++n) {
    const BlockPlan& p = plan.block[n];
    bool any_ac = DecodeBlockFast(r, p, dc_predictor);
    if (p.reconstruct) Reconstruct(reconstruction, p, any_ac);
  }
  FinishReconstruction(reconstruction);
}
