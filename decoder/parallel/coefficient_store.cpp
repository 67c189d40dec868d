// SPDX-License-Identifier: MIT
#include "decoder/parallel/coefficient_store.h"

#include <cstring>

#include <emmintrin.h>

#include "decoder/fast/fast_blocks.h"

namespace {

// A stored MCU: the bits it took (16 bits: an MCU of MAX_PLANNED_BLOCKS blocks takes at most
// 63,520 bits of the file, every byte of it a stuffed pair) and its four DC predictors, then its
// stored blocks.
constexpr size_t MCU_HEAD_BYTES = 2 + 2 * MAX_COMPONENTS;

// A stored block: a head byte (bit 7: it has AC coefficients; bits 0 to 6: how many follow), its
// DC, then each coefficient's natural place and value. At half size only the corner is read.
constexpr uint8_t HAS_AC = 0x80;
constexpr size_t MOST_BLOCK_BYTES = 1 + 2 + 63 * 3;

// The corner's entries (rows and columns 0 to 3), one bit each.
constexpr uint64_t CORNER_ENTRIES = 0x0F0F0F0FULL;

void Put16(uint8_t* p, int16_t value) {
  std::memcpy(p, &value, 2);
}

int16_t Get16(const uint8_t* p) {
  int16_t value;
  std::memcpy(&value, p, 2);
  return value;
}

}  // namespace

size_t MostStoredMcuBytes(const McuPlan& plan) {
  return MCU_HEAD_BYTES + static_cast<size_t>(plan.blocks) * MOST_BLOCK_BYTES;
}

bool StoreMcu(CoefficientStore* store, const McuPlan& plan,
              const int16_t dc_predictor[MAX_COMPONENTS]) {
  if (store->capacity - store->used < MostStoredMcuBytes(plan)) return false;
  store->last_mcu = store->used;
  uint8_t* p = store->bytes + store->used;
  Put16(p, 0);
  for (int c = 0; c < MAX_COMPONENTS; ++c) Put16(p + 2 + 2 * c, dc_predictor[c]);
  p += MCU_HEAD_BYTES;
  for (int n = 0; n < plan.blocks; ++n) {
    const BlockPlan& b = plan.block[n];
    if (!b.clear) continue;
    const int16_t* block = b.block;
    uint8_t* head = p;
    Put16(p + 1, block[0]);
    p += 3;
    // The non-zero entries, sixteen at a time: bit i of `nonzero` for entry i.
    uint64_t nonzero = 0;
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < 64; i += 16) {
      __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
      __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i + 8));
      __m128i zeros = _mm_packs_epi16(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(high, zero));
      nonzero |= uint64_t{~static_cast<uint32_t>(_mm_movemask_epi8(zeros)) & 0xFFFF} << i;
    }
    nonzero &= ~uint64_t{1};  // the DC is stored above
    // Every coefficient the decode stored counts for the test of AC coefficients; at half size
    // the ones outside the corner share one place that the reconstruction never reads.
    bool any_ac = nonzero != 0;
    if (b.half_size) nonzero &= CORNER_ENTRIES;
    int count = 0;
    for (; nonzero != 0; nonzero &= nonzero - 1, ++count) {
      auto place = static_cast<uint8_t>(__builtin_ctzll(nonzero));
      p[0] = place;
      Put16(p + 1, block[place]);
      p += 3;
    }
    *head = static_cast<uint8_t>((any_ac ? HAS_AC : 0) | count);
  }
  store->used = static_cast<size_t>(p - store->bytes);
  ++store->mcus;
  return true;
}

void NoteStoredMcuBits(CoefficientStore* store, uint32_t bits) {
  Put16(store->bytes + store->last_mcu, static_cast<int16_t>(bits));
}

StoredMcu ReplayMcu(const CoefficientStore& store, size_t* at, const McuPlan& plan,
                    const int16_t dc_offset[MAX_COMPONENTS]) {
  const uint8_t* p = store.bytes + *at;
  StoredMcu mcu;
  mcu.bits = static_cast<uint16_t>(Get16(p));
  for (int c = 0; c < MAX_COMPONENTS; ++c) mcu.dc_predictor[c] = Get16(p + 2 + 2 * c);
  p += MCU_HEAD_BYTES;
  Reconstruction reconstruction;
  for (int n = 0; n < plan.blocks; ++n) {
    const BlockPlan& b = plan.block[n];
    if (!b.clear) continue;
    int16_t* block = b.block;
    ClearBlock(block);
    bool any_ac = (p[0] & HAS_AC) != 0;
    int count = p[0] & ~HAS_AC;
    block[0] = PredictDc(Get16(p + 1), dc_offset[b.frame_index]);
    p += 3;
    for (int i = 0; i < count; ++i, p += 3) block[p[0]] = Get16(p + 1);
    if (b.reconstruct) Reconstruct(reconstruction, b, any_ac);
  }
  FinishReconstruction(reconstruction);
  *at = static_cast<size_t>(p - store.bytes);
  return mcu;
}
