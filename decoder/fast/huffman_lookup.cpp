// SPDX-License-Identifier: MIT
#include "decoder/fast/huffman_lookup.h"

#include "decoder/block.h"
#include "decoder/huffman.h"

namespace {

// The first code of `first` to `last` bits that the left-aligned bits start with: its length and
// symbol, or false when there is none.
bool FindCode(const HuffmanTable& table, uint64_t bits, int first, int last, int* length,
              int* symbol) {
  for (int l = first; l <= last; ++l) {
    int found = MatchCode(table, l, static_cast<int32_t>(bits >> (64 - l)));
    if (found >= 0) {
      *length = l;
      *symbol = found;
      return true;
    }
  }
  return false;
}

// The entry of the prefix: the first code that it starts with, and the coefficient's bits where
// they follow within the prefix. The search starts at `*shortest` bits and leaves there the length
// found (or one more than LOOKUP_BITS): the prefixes are taken in increasing order, and a larger
// prefix never starts with a shorter code, because MatchCode turns a code down only for being
// larger than its length's largest code, and a larger prefix's leading bits are never smaller.
LookupEntry EntryOfPrefix(const HuffmanTable& table, bool dc, int prefix, int* shortest) {
  uint64_t bits = static_cast<uint64_t>(prefix) << (64 - LOOKUP_BITS);
  int l, symbol;
  if (!FindCode(table, bits, *shortest, LOOKUP_BITS, &l, &symbol)) {
    *shortest = LOOKUP_BITS + 1;
    return PartialEntry(0, 0);
  }
  *shortest = l;
  int size = dc ? symbol : AcSize(static_cast<uint8_t>(symbol));
  if (size > 15 || l + size > LOOKUP_BITS) return PartialEntry(l, symbol);
  auto coefficient_bits =
      static_cast<uint16_t>((prefix >> (LOOKUP_BITS - l - size)) & ((1 << size) - 1));
  if (dc) return WholeEntry(l + size, 0, DcDifference(coefficient_bits, size));
  int16_t value = ExtendSign(coefficient_bits, static_cast<uint8_t>(size));
  return WholeEntry(l + size, static_cast<int>(AcStep(static_cast<uint8_t>(symbol))), value);
}

// The pair entry of the prefix: a coefficient or a run of sixteen zeros, and the whole symbol
// behind it.
PairEntry PairOfPrefix(const LookupEntry* entries, int prefix) {
  LookupEntry first = entries[prefix];
  unsigned taken = EntryTaken(first);
  PairEntry pair = first | static_cast<PairEntry>(taken) << 32;
  if (!EntryIsWhole(first) || taken >= LOOKUP_BITS || EntryStep(first) == 64) return pair;
  unsigned rest = LOOKUP_BITS - taken;
  // The entry of the bits behind the first symbol, padded with zeros; it holds for them when it
  // takes no more bits than are there.
  LookupEntry second = entries[(prefix << taken) & ((1 << LOOKUP_BITS) - 1)];
  if (EntryTaken(second) > rest) return pair;
  LookupEntry both = (first & ~TAKEN_MASK) | (taken + EntryTaken(second));
  LookupEntry first_alone = (second & ~TAKEN_MASK) | taken;
  return both | static_cast<PairEntry>(first_alone) << 32;
}

}  // namespace

void MarkHuffmanLookupStale(Decode& decoder, int slot) {
  decoder.lookups.stale[slot] = true;
}

void UpdateHuffmanLookup(Decode& decoder, int slot) {
  if (!decoder.lookups.stale[slot]) return;
  decoder.lookups.stale[slot] = false;
  const HuffmanTable& table = decoder.frame.huffman_tables[slot];
  const bool dc = slot < 4;
  LookupEntry* entries = decoder.lookups.entries[slot];
  int shortest = 1;
  for (int prefix = 0; prefix < (1 << LOOKUP_BITS); ++prefix) {
    entries[prefix] = EntryOfPrefix(table, dc, prefix, &shortest);
  }
  if (dc) return;
  for (int prefix = 0; prefix < (1 << LOOKUP_BITS); ++prefix) {
    decoder.lookups.pairs[slot - 4][prefix] = PairOfPrefix(entries, prefix);
  }
}

void LookUpCodeFrom(const HuffmanTable& table, uint64_t bits, int first, int* length, int* symbol) {
  if (!FindCode(table, bits, first, 16, length, symbol)) {
    *length = 16;
    *symbol = 0;
  }
}
