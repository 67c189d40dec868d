#include "decoder/huffman_fast.h"

#include <bit>
#include <cstring>

#include "decoder/block.h"
#include "decoder/decoder_state.h"
#include "decoder/huffman.h"
#include "decoder/zigzag.h"

namespace {

bool fast_huffman = true;

uint16_t lookups[HUFFMAN_SLOTS][1 << LOOKUP_BITS];

// Where the bytes that the bit-by-bit reader would take as plain data end: the first 0xFF byte
// or the end of the buffer, found from `from` on. Kept while the buffer holds the same data.
struct PlainData {
  const uint8_t* from = nullptr;
  const uint8_t* limit = nullptr;
  uint32_t refills = 0;
};
PlainData plain;

// The fast reader's view of the bit reader: `position` is the index of the next bit counted
// from the buffer's start (most significant bit of each byte first), and every bit before
// `limit` is a plain data bit. `bits` holds the next `count` bits of the buffer, left-aligned;
// `next` is the byte after them.
struct BitWindow {
  const uint8_t* start;
  const uint8_t* next;
  uint64_t bits;
  int count;
  uint64_t position;
  uint64_t limit;
};

// Eight bytes of the buffer as one big-endian number. The buffer has slack behind its end for
// the reads near it, whose bytes are never taken as data.
inline uint64_t LoadBigEndian(const uint8_t* p) {
  uint64_t bytes;
  std::memcpy(&bytes, p, 8);
  return __builtin_bswap64(bytes);
}

// The window of the bit-by-bit reader's present state.
BitWindow OpenWindow() {
  const InputBuffer& in = decoder.input_buffer;
  uint64_t cursor = static_cast<uint64_t>(in.cursor - in.start);
  BitWindow w{in.start, nullptr, 0, 0, 0, 0};
  const uint8_t* first_new;  // the first byte that the reader has not entered yet
  if (decoder.bit_mask != 0) {
    w.position = cursor * 8 + static_cast<uint64_t>(std::countl_zero(decoder.bit_mask));
    first_new = in.cursor + 1;
  } else if (decoder.fresh_byte) {
    w.position = cursor * 8;
    first_new = in.cursor;
  } else {
    w.position = cursor * 8 + 8;
    first_new = in.cursor + 1;
  }
  const uint8_t* byte = in.start + (w.position >> 3);
  w.bits = LoadBigEndian(byte) << (w.position & 7);
  w.count = 64 - static_cast<int>(w.position & 7);
  w.next = byte + 8;
  if (first_new >= in.end) {
    w.limit = static_cast<uint64_t>(in.end - in.start) * 8;
    return w;
  }
  if (plain.refills != in.refills || first_new < plain.from || first_new > plain.limit) {
    auto* ff = static_cast<const uint8_t*>(
        std::memchr(first_new, 0xFF, static_cast<size_t>(in.end - first_new)));
    plain = {first_new, ff != nullptr ? ff : in.end, in.refills};
  }
  w.limit = static_cast<uint64_t>(plain.limit - in.start) * 8;
  return w;
}

// Puts the bit-by-bit reader where the window stands, when it has taken bits.
void CloseWindow(const BitWindow& w, uint64_t opened_at) {
  if (w.position == opened_at) return;
  InputBuffer& in = decoder.input_buffer;
  uint64_t last = w.position - 1;  // the last bit taken
  in.cursor = in.start + (last >> 3);
  decoder.bit_mask = static_cast<uint8_t>(0x80u >> ((last & 7) + 1));
  decoder.fresh_byte = 0;
  decoder.current_byte = *in.cursor;
}

// The code length and symbol of the bits, as DecodeHuffmanSymbol finds them.
inline void LookUp(int slot, uint64_t bits, int* length, int* symbol) {
  uint16_t entry = lookups[slot][bits >> (64 - LOOKUP_BITS)];
  if (entry != 0) {
    *length = entry >> 8;
    *symbol = entry & 0xFF;
    return;
  }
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

// One symbol of `slot` and the bits that follow it: `size_mask` picks the bit count out of the
// symbol (all of it for DC, the low four bits for AC). Fast where the window allows, else by
// the bit-by-bit reader.
inline void DecodeUnit(BitWindow& w, uint64_t& opened_at, int slot, int size_mask, int* symbol,
                       uint16_t* bits) {
  if (w.count < 32) {
    w.bits |= LoadBigEndian(w.next) >> w.count;
    w.next += (63 - w.count) >> 3;
    w.count |= 56;
  }
  int length, value;
  LookUp(slot, w.bits, &length, &value);
  int size = value & size_mask;
  int taken = length + size;
  if (size <= 16 && w.position + static_cast<uint64_t>(taken) <= w.limit) {
    *symbol = value;
    *bits = static_cast<uint16_t>(((w.bits << length) >> (63 - size)) >> 1);
    w.bits <<= taken;
    w.count -= taken;
    w.position += static_cast<uint64_t>(taken);
    return;
  }
  CloseWindow(w, opened_at);
  SelectHuffmanTable(slot);
  *symbol = DecodeHuffmanSymbol();
  *bits = ReceiveBits(static_cast<uint8_t>(*symbol & size_mask));
  w = OpenWindow();
  opened_at = w.position;
}

// ExtendSign for counts 1 to 15, without branches.
inline int16_t ExtendSignShort(uint16_t value, int count) {
  int below_half = (static_cast<int>(value) - (1 << (count - 1))) >> 31;  // -1 or 0
  return static_cast<int16_t>(value + (below_half & (1 - (1 << count))));
}

void DecodeBlockFast(BitWindow& w, uint64_t& opened_at, int f, int s) {
  int16_t* block = decoder.current_block;
  const ScanComponent& scan = decoder.scan_components[s];
  const ComponentInfo& component = decoder.components[f];

  int size;
  uint16_t bits;
  DecodeUnit(w, opened_at, scan.dc_selector, 0xFF, &size, &bits);
  int16_t diff = size != 0 ? ExtendSign(bits, static_cast<uint8_t>(size)) : 0;
  decoder.dc_predictor[f] = static_cast<int16_t>(decoder.dc_predictor[f] + diff);
  std::memset(block, 0, 64 * sizeof(int16_t));
  block[0] = decoder.dc_predictor[f];

  const int ac_slot = scan.ac_selector + 4;
  bool any_ac = false;
  unsigned k = 1;
  while (k < 64) {
    int rs;
    DecodeUnit(w, opened_at, ac_slot, 0x0F, &rs, &bits);
    unsigned run = static_cast<unsigned>(rs) >> 4;
    int ac_size = rs & 15;
    if (ac_size == 0) {
      if (run != 15) break;
      k += 15;
    } else {
      k += run;
      if (k > 63) break;
      block[ZIGZAG_ORDER[k]] = ExtendSignShort(bits, ac_size);
      any_ac = true;
    }
    ++k;
  }

  if (component.decode_enabled) {
    ReconstructBlock(block, decoder.quant_tables[component.quant_selector], any_ac,
                     decoder.half_size != 0);
  }
  decoder.current_block += 64;
}

}  // namespace

void BuildHuffmanLookup(int slot) {
  const HuffmanTable& table = decoder.huffman_tables[slot];
  for (int prefix = 0; prefix < (1 << LOOKUP_BITS); ++prefix) {
    uint16_t entry = 0;
    for (int l = 1; l <= LOOKUP_BITS; ++l) {
      int32_t code = prefix >> (LOOKUP_BITS - l);
      if (code <= table.max_code[l]) {
        int32_t index = table.first_index[l] + code - table.min_code[l];
        int symbol = index < 0 || index >= table.symbol_count ? 0 : table.symbols[index];
        entry = static_cast<uint16_t>((l << 8) | symbol);
        break;
      }
    }
    lookups[slot][prefix] = entry;
  }
}

void DecodeMcuFast() {
  BitWindow w = OpenWindow();
  uint64_t opened_at = w.position;
  decoder.current_block = decoder.block_buffer;
  for (int s = 0; s < decoder.scan_component_count; ++s) {
    int c = decoder.scan_components[s].frame_index;
    for (int b = 0; b < decoder.components[c].block_count; ++b) DecodeBlockFast(w, opened_at, c, s);
  }
  CloseWindow(w, opened_at);
}

void UseFastHuffman(bool use) {
  fast_huffman = use;
}

bool FastHuffmanInUse() {
  return fast_huffman;
}
