#include "decoder/huffman_lookup.h"

#include "decoder/huffman.h"

LookupEntry huffman_lookups[HUFFMAN_SLOTS][1 << LOOKUP_BITS];
PairEntry huffman_pair_lookups[HUFFMAN_SLOTS - 4][1 << LOOKUP_BITS];

namespace {

// The entry of the prefix: the first code that it starts with, and the coefficient's bits where
// they follow within the prefix.
LookupEntry EntryOfPrefix(const HuffmanTable& table, bool dc, int prefix) {
  for (int l = 1; l <= LOOKUP_BITS; ++l) {
    int32_t code = prefix >> (LOOKUP_BITS - l);
    if (code > table.max_code[l]) continue;
    int32_t index = table.first_index[l] + code - table.min_code[l];
    int symbol = index < 0 || index >= table.symbol_count ? 0 : table.symbols[index];
    int size = dc ? symbol : symbol & 15;
    if (size > 15 || l + size > LOOKUP_BITS) return PartialEntry(l, symbol);
    auto bits = static_cast<uint16_t>((prefix >> (LOOKUP_BITS - l - size)) & ((1 << size) - 1));
    int16_t value = size == 0 ? int16_t{0} : ExtendSign(bits, static_cast<uint8_t>(size));
    int step = (symbol >> 4) + 1;
    if (dc) {
      step = 0;
    } else if (size == 0) {
      step = symbol == 0xF0 ? 16 : 64;
    }
    return WholeEntry(l + size, step, value);
  }
  return PartialEntry(0, 0);  // a longer code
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

void BuildHuffmanLookup(int slot) {
  const HuffmanTable& table = decoder.huffman_tables[slot];
  const bool dc = slot < 4;
  LookupEntry* entries = huffman_lookups[slot];
  for (int prefix = 0; prefix < (1 << LOOKUP_BITS); ++prefix) {
    entries[prefix] = EntryOfPrefix(table, dc, prefix);
  }
  if (dc) return;
  for (int prefix = 0; prefix < (1 << LOOKUP_BITS); ++prefix) {
    huffman_pair_lookups[slot - 4][prefix] = PairOfPrefix(entries, prefix);
  }
}

void LookUpLongCode(int slot, uint64_t bits, int* length, int* symbol) {
  const HuffmanTable& table = decoder.huffman_tables[slot];
  for (int l = LOOKUP_BITS + 1; l <= 16; ++l) {
    auto code = static_cast<int32_t>(bits >> (64 - l));
    if (code <= table.max_code[l]) {
      int32_t index = table.first_index[l] + code - table.min_code[l];
      *length = l;
      *symbol = index < 0 || index >= table.symbol_count ? 0 : table.symbols[index];
      return;
    }
  }
  *length = 16;
  *symbol = 0;
}
