// SPDX-License-Identifier: MIT
// The lookup tables of the fast entropy decoder (their entries in lookup_entries.h), built from
// a slot's HuffmanTable when a scan first needs them, read-only while a scan is decoded.
#pragma once

#include <cstdint>

#include "decoder/decoder_state.h"
#include "decoder/fast/lookup_entries.h"

// The lookup of a slot is built when a scan first needs it, not with every table segment: a file
// may define a table many times between two scans. MarkHuffmanLookupStale says that the slot's
// HuffmanTable has just been derived; UpdateHuffmanLookup fills the slot's entries from it when
// they are stale.
void MarkHuffmanLookupStale(Decode& decoder, int slot);
void UpdateHuffmanLookup(Decode& decoder, int slot);

// The code length and symbol of the left-aligned bits in the table, as DecodeHuffmanSymbol finds
// them, for a code of `first` bits or longer (sixteen bits that match nothing give length 16 and
// symbol 0).
void LookUpCodeFrom(const HuffmanTable& table, uint64_t bits, int first, int* length, int* symbol);
// For a code longer than LOOKUP_BITS.
inline void LookUpLongCode(const HuffmanTable& table, uint64_t bits, int* length, int* symbol) {
  LookUpCodeFrom(table, bits, LOOKUP_BITS + 1, length, symbol);
}
