// SPDX-License-Identifier: MIT
// The entries of the fast entropy decoder's lookup tables (huffman_lookup.h), and the record of a
// decode's tables: for every Huffman slot, what the next LOOKUP_BITS bits of the data hold (for
// short codes together with the coefficient's bits, already sign-extended), and for the AC slots
// the same for one or two symbols at once.
#pragma once

#include <cstdint>

constexpr int LOOKUP_BITS = 10;

// A lookup entry, for the next LOOKUP_BITS bits. It is whole where those bits hold a whole code
// and the coefficient's bits behind it (a DC difference, an AC coefficient of size 1 to 15, or
// an AC symbol without bits); it then gives
//   taken  the bits of the code and the coefficient (bits 0 to 6)
//   step   how far the AC position moves: the run plus one for a coefficient, 16 for sixteen
//          zeros, 64 (past any block's end) for the end of the block; 0 for DC (bits 8 to 15)
//   value  the coefficient, sign-extended; 0 for the symbols without bits (bits 16 to 31)
// An entry that is not whole has all ones in the taken field (EntryIsWhole); it gives
//   symbol  the symbol of its code (bits 8 to 15)
//   length  the code's length, or 0 for a code longer than LOOKUP_BITS (bits 16 to 20)
using LookupEntry = uint32_t;

constexpr LookupEntry TAKEN_MASK = 0x7F;

constexpr unsigned EntryTaken(LookupEntry e) {
  return e & TAKEN_MASK;
}
constexpr bool EntryIsWhole(LookupEntry e) {
  return EntryTaken(e) != TAKEN_MASK;
}
constexpr unsigned EntryStep(LookupEntry e) {
  return (e >> 8) & 0xFF;
}
constexpr uint16_t EntryValue(LookupEntry e) {
  return static_cast<uint16_t>(e >> 16);
}
constexpr int EntrySymbol(LookupEntry e) {
  return static_cast<int>((e >> 8) & 0xFF);
}
constexpr int EntryCodeLength(LookupEntry e) {
  return static_cast<int>((e >> 16) & 0x1F);
}

constexpr LookupEntry WholeEntry(int taken, int step, int16_t value) {
  return static_cast<LookupEntry>(static_cast<uint16_t>(value)) << 16 |
         static_cast<LookupEntry>(step << 8 | taken);
}
constexpr LookupEntry PartialEntry(int length, int symbol) {
  return static_cast<LookupEntry>(length << 16 | symbol << 8) | TAKEN_MASK;
}

// A pair entry of an AC slot, for one or two whole symbols. The low half is the entry of the
// first symbol, with the bits of both symbols in its taken field; the high half holds the bits
// of the first symbol alone in its taken field, and the step and the value of the second symbol
// as its own entry does (both 0 where no whole second symbol follows within the LOOKUP_BITS).
// Where the first symbol is not whole, both halves hold its taken field.
using PairEntry = uint64_t;

constexpr LookupEntry PairFirst(PairEntry p) {
  return static_cast<LookupEntry>(p);
}
constexpr LookupEntry PairSecond(PairEntry p) {
  return static_cast<LookupEntry>(p >> 32);
}
constexpr unsigned PairTakenByFirst(PairEntry p) {
  return EntryTaken(PairSecond(p));
}

// The lookups of one decode's eight Huffman slots (DC 0 to 3, AC 0 to 3), and which are stale.
struct HuffmanLookups {
  LookupEntry entries[8][1 << LOOKUP_BITS];
  PairEntry pairs[4][1 << LOOKUP_BITS];
  bool stale[8];
};
