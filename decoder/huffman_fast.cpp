#include "decoder/huffman_fast.h"

#include <array>
#include <bit>
#include <cstring>

#include <emmintrin.h>

#include "decoder/block.h"
#include "decoder/decoder_state.h"
#include "decoder/huffman.h"
#include "decoder/zigzag.h"

namespace {

bool fast_huffman = true;

// A lookup entry. Where the next bits hold a whole code and the coefficient's bits behind it
// (a DC difference, or an AC coefficient of size 1 to 15), the low seven bits count the bits
// of both, bits 8 to 15 hold the step of the AC position (the run plus one) and the upper 16
// bits the value, sign-extended. The AC symbols without bits are whole too: 0xF0 steps 16
// positions with the value 0 (which lands on a position that is still 0), and the symbols that
// end the block step 64, past any block's end. Any other entry has NOT_WHOLE in its low seven
// bits, more than a window ever holds, and gives the code's length (0 for a code longer than
// LOOKUP_BITS) in bits 16 to 20 and its symbol in bits 8 to 15.
constexpr uint32_t ENTRY_TAKEN = 0x7F;
constexpr uint32_t NOT_WHOLE = 0x7F;

uint32_t lookups[HUFFMAN_SLOTS][1 << LOOKUP_BITS];

// For the AC slots, entries of one or two whole AC symbols: the low 32 bits are the entry of
// the first symbol with the bits of both in its low seven bits; the upper 32 bits hold the bits
// of the first symbol alone in their low seven bits, and the step and the value of the second
// symbol as the entry of that symbol does (bits 40 to 47 and 48 to 63), or 0 where no whole
// second symbol follows within the prefix.
uint64_t pair_lookups[HUFFMAN_SLOTS - 4][1 << LOOKUP_BITS];

// Where the bytes that the bit-by-bit reader would take as plain data end: the first 0xFF byte
// or the end of the buffer, found from `from` on. Kept while the buffer holds the same data.
struct PlainData {
  const uint8_t* from = nullptr;
  const uint8_t* limit = nullptr;
  uint32_t refills = 0;
};
PlainData plain;

// Where the coefficient goes whose zigzag position is k - 1 (entry k, so that the position
// after it indexes the table): its natural place; for blocks whose other entries no writer
// reads, its place in the half-size corner (rows and columns 0 to 3), or else entry 63, which
// lies outside the corner; for blocks that nothing reads, entry 63 of a scratch block.
enum class Stored { ALL, CORNER, NONE };
constexpr ZigzagMap MakeZigzagMap(Stored stored) {
  ZigzagMap map{};
  for (int k = 0; k < 64; ++k) {
    int natural = ZIGZAG_ORDER[k];
    bool kept =
        stored == Stored::ALL || (stored == Stored::CORNER && natural / 8 < 4 && natural % 8 < 4);
    map[k + 1] = static_cast<uint8_t>(kept ? natural : 63);
  }
  return map;
}
constexpr ZigzagMap NATURAL_PLACES = MakeZigzagMap(Stored::ALL);
constexpr ZigzagMap CORNER_PLACES = MakeZigzagMap(Stored::CORNER);
constexpr ZigzagMap NO_PLACES = MakeZigzagMap(Stored::NONE);
int16_t scratch_block[64];

// Eight bytes of the buffer as one big-endian number. The buffer has slack behind its end for
// the reads near it, whose bytes are never taken as data.
inline uint64_t LoadBigEndian(const uint8_t* p) {
  uint64_t bytes;
  std::memcpy(&bytes, p, 8);
  return __builtin_bswap64(bytes);
}

// The index of the next bit in the buffer (most significant bit of each byte first).
inline uint64_t Position(const BitWindow& w) {
  uint64_t index = static_cast<uint64_t>(w.next - w.start) * 8 - static_cast<uint64_t>(w.count);
  // The next bit lies before a stuffed pair, whose FF has no bits.
  if (w.stuffed != nullptr && w.count > 8 * static_cast<uint64_t>(w.next - w.stuffed)) index -= 8;
  return index;
}

inline uint64_t BitIndexOf(const BitWindow& w, const uint8_t* byte) {
  return static_cast<uint64_t>(byte - w.start) * 8;
}

// Where the window stands on the first 0xFF and the byte behind it is a stuffed 00 within the
// buffer: the window goes on behind the pair as the bit-by-bit reader does, with the data byte
// 0xFF, which is written over the 00 (CloseWindow puts the 00 back if no bit of it is taken).
// One pair at a time: false while bits from before an earlier one are in the window.
bool PassStuffedPair(BitWindow& w) {
  InputBuffer& in = decoder.input_buffer;
  if (w.next != w.limit || w.limit + 1 >= in.end || w.limit[0] != 0xFF || w.limit[1] != 0x00) {
    return false;
  }
  if (w.stuffed != nullptr) {
    if (Position(w) <= BitIndexOf(w, w.stuffed)) return false;
    w.stuffed = nullptr;  // the earlier pair lies behind the window, its data byte entered
  }
  uint8_t* data = in.start + (w.limit + 1 - w.start);
  *data = 0xFF;
  w.stuffed = data;
  w.next = data;
  auto* ff = static_cast<const uint8_t*>(
      std::memchr(data + 1, 0xFF, static_cast<size_t>(in.end - (data + 1))));
  w.limit = ff != nullptr ? ff : in.end;
  plain = {data + 1, w.limit, in.refills};
  if (w.limit - w.start >= 8) w.fast_end = w.limit - 7;
  return true;
}

// Near the limit: whole bytes up to it, one at a time, and on behind stuffed pairs.
void RefillNearLimit(BitWindow& w) {
  do {
    while (w.count <= 56 && w.next < w.limit) {
      w.bits |= static_cast<uint64_t>(*w.next) << (56 - w.count);
      ++w.next;
      w.count += 8;
    }
  } while (w.count <= 56 && PassStuffedPair(w));
}

// Tops the window up to at least 56 bits, or to the limit, when it holds fewer than 32 (a code
// and the bits behind it never take more than 31). The eight bytes loaded lie before the
// limit; bits of a byte only partly counted are loaded again, to the same place, next time.
inline void Refill(BitWindow& w) {
  if (w.count >= 32) return;
  if (w.next < w.fast_end) [[likely]] {
    w.bits |= LoadBigEndian(w.next) >> w.count;
    w.next += (63 - w.count) >> 3;
    w.count |= 56;
    return;
  }
  RefillNearLimit(w);
}

// The window of the bit-by-bit reader's present state.
BitWindow OpenWindow() {
  const InputBuffer& in = decoder.input_buffer;
  uint64_t cursor = static_cast<uint64_t>(in.cursor - in.start);
  uint64_t position;         // the next bit's index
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
  BitWindow w{in.start, in.start + (position >> 3), in.end, in.start, nullptr, 0, 0};
  if (first_new < in.end) {
    if (plain.refills != in.refills || first_new < plain.from || first_new > plain.limit) {
      auto* ff = static_cast<const uint8_t*>(
          std::memchr(first_new, 0xFF, static_cast<size_t>(in.end - first_new)));
      plain = {first_new, ff != nullptr ? ff : in.end, in.refills};
    }
    w.limit = plain.limit;
  }
  if (w.limit - w.start >= 8) w.fast_end = w.limit - 7;
  // The bits of the current byte that are already taken: that byte lies before the limit, so
  // the refill has loaded it, except past the end of the file, where the window stays empty
  // (and so never moves: every symbol then goes the bit-by-bit way).
  Refill(w);
  auto taken = static_cast<unsigned>(position & 7);
  if (w.count >= taken) {
    w.bits <<= taken;
    w.count -= taken;
  }
  return w;
}

// Puts the bit-by-bit reader where the window stands, when it has taken bits.
void CloseWindow(const BitWindow& w, uint64_t opened_at) {
  uint64_t position = Position(w);
  InputBuffer& in = decoder.input_buffer;
  // A stuffed pair that the window passed without taking a bit of its data byte: the bit-by-bit
  // reader has not entered that byte, so the buffer holds its 00 again.
  if (w.stuffed != nullptr && position <= BitIndexOf(w, w.stuffed)) {
    in.start[w.stuffed - w.start] = 0x00;
  }
  if (position == opened_at) return;
  uint64_t last = position - 1;  // the last bit taken; not one of the FF of a stuffed pair
  if (w.stuffed != nullptr && (last >> 3) == static_cast<uint64_t>(w.stuffed - 1 - w.start)) {
    last -= 8;
  }
  in.cursor = in.start + (last >> 3);
  decoder.bit_mask = static_cast<uint8_t>(0x80u >> ((last & 7) + 1));
  decoder.fresh_byte = 0;
  decoder.current_byte = *in.cursor;
}

// The code length and symbol of the bits, as DecodeHuffmanSymbol finds them, for a code longer
// than LOOKUP_BITS.
void LookUpLong(int slot, uint64_t bits, int* length, int* symbol) {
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

// One symbol of `slot` and the bits that follow it by the bit-by-bit reader, from where the
// window stands; returns the window of the state it leaves.
[[gnu::noinline]] BitWindow DecodeUnitBitByBit(BitWindow w, uint64_t* opened_at, int slot,
                                               int size_mask, int* symbol, uint16_t* bits) {
  CloseWindow(w, *opened_at);
  SelectHuffmanTable(slot);
  *symbol = DecodeHuffmanSymbol();
  *bits = ReceiveBits(static_cast<uint8_t>(*symbol & size_mask));
  BitWindow opened = OpenWindow();
  *opened_at = Position(opened);
  return opened;
}

// One symbol of `slot` and the bits that follow it, for an entry without the value or without
// enough bits in the window: `size_mask` picks the bit count out of the symbol (all of it for
// DC, the low four bits for AC). Fast where the window allows, else by the bit-by-bit reader.
inline void DecodeUnit(BitWindow& w, uint64_t* opened_at, int slot, uint32_t entry, int size_mask,
                       int* symbol, uint16_t* bits) {
  if ((entry & ENTRY_TAKEN) == NOT_WHOLE) {
    int length = static_cast<int>((entry >> 16) & 0x1F);
    int value = static_cast<int>((entry >> 8) & 0xFF);
    if (length == 0) LookUpLong(slot, w.bits, &length, &value);
    int size = value & size_mask;
    auto taken = static_cast<unsigned>(length + size);
    if (size <= 16 && taken <= w.count) {
      *symbol = value;
      *bits = static_cast<uint16_t>(((w.bits << length) >> (63 - size)) >> 1);
      w.bits <<= taken;
      w.count -= taken;
      return;
    }
  }
  w = DecodeUnitBitByBit(w, opened_at, slot, size_mask, symbol, bits);
}

// ExtendSign for counts 1 to 15, without branches.
inline int16_t ExtendSignShort(uint16_t value, int count) {
  int below_half = (static_cast<int>(value) - (1 << (count - 1))) >> 31;  // -1 or 0
  return static_cast<int16_t>(value + (below_half & (1 - (1 << count))));
}

// The DC difference of the next block.
inline int16_t DecodeDcDifference(BitWindow& w, uint64_t* opened_at, int slot) {
  Refill(w);
  uint32_t entry = lookups[slot][w.bits >> (64 - LOOKUP_BITS)];
  uint32_t taken = entry & ENTRY_TAKEN;
  if (taken <= w.count) [[likely]] {
    w.bits <<= taken;
    w.count -= taken;
    return static_cast<int16_t>(entry >> 16);
  }
  int size;
  uint16_t bits;
  DecodeUnit(w, opened_at, slot, entry, 0xFF, &size, &bits);
  return size != 0 ? ExtendSign(bits, static_cast<uint8_t>(size)) : 0;
}

// The AC coefficients of one block, each stored at target[places[k + 1]] for its zigzag
// position k. True when one was stored (every stored coefficient is non-zero).
inline bool DecodeAcCoefficients(BitWindow& w, uint64_t* opened_at, int slot, int16_t* target,
                                 const uint8_t* places) {
  const uint64_t* pairs = pair_lookups[slot - 4];
  uint32_t any_ac = 0;
  unsigned k = 1;  // the next zigzag position
  while (k < 64) {
    Refill(w);
    uint64_t entry = pairs[w.bits >> (64 - LOOKUP_BITS)];
    auto taken = static_cast<uint32_t>(entry & ENTRY_TAKEN);
    if (taken <= w.count) [[likely]] {
      auto first_value = static_cast<uint16_t>(entry >> 16);
      unsigned first = k + ((entry >> 8) & 0xFF);  // the step: the run and the coefficient
      if (first < 64) [[likely]] {
        w.bits <<= taken;
        w.count -= taken;
        auto second_value = static_cast<uint16_t>(entry >> 48);
        unsigned second = first + ((entry >> 40) & 0xFF);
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
      auto first_taken = static_cast<uint32_t>((entry >> 32) & ENTRY_TAKEN);
      w.bits <<= first_taken;
      w.count -= first_taken;
      if (first == 64) {
        target[places[first]] = static_cast<int16_t>(first_value);
        any_ac |= first_value;
      }
      break;
    }
    int rs;
    uint16_t bits;
    uint32_t single = lookups[slot][w.bits >> (64 - LOOKUP_BITS)];
    DecodeUnit(w, opened_at, slot, single, 0x0F, &rs, &bits);
    unsigned run = static_cast<unsigned>(rs) >> 4;
    int size = rs & 15;
    if (size == 0) {
      if (run != 15) break;  // end of block (also for runs 1 to 14)
      k += 15;
    } else {
      k += run;
      if (k > 63) break;
      target[places[k + 1]] = ExtendSignShort(bits, size);
      any_ac = 1;
    }
    ++k;
  }
  return any_ac != 0;
}

// Sets the 64 entries of a block to 0.
inline void ClearBlock(int16_t* block) {
  for (int i = 0; i < 64; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block + i), _mm_setzero_si128());
}

// The DC and AC coefficients of the block; true when an AC coefficient was stored.
inline bool DecodeBlockFast(BitWindow& w, uint64_t* opened_at, const BlockPlan& p) {
  int16_t diff = DecodeDcDifference(w, opened_at, p.dc_slot);
  int16_t& predictor = decoder.dc_predictor[p.frame_index];
  predictor = static_cast<int16_t>(predictor + diff);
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

// The luma blocks that the grey writers read: the first one, two or four of the MCU.
int GreyBlocksRead() {
  switch (decoder.layout) {
    case LAYOUT_422:
      return 2;
    case LAYOUT_411:
      return 4;
    default:
      return 1;
  }
}

// Which blocks of the MCU a writer reads, and how much of them: in grey output only the luma
// positions, in colour all; at half size only the corner. Blocks of components that are not
// reconstructed keep their quantised coefficients where a writer reads them.
void PlanBlocks(FastReader& r) {
  int read = decoder.grey_output ? GreyBlocksRead() : decoder.blocks_per_mcu;
  bool half = decoder.half_size != 0;
  int n = 0;
  for (int s = 0; s < decoder.scan_component_count; ++s) {
    const ScanComponent& scan = decoder.scan_components[s];
    const ComponentInfo& component = decoder.components[scan.frame_index];
    for (int b = 0; b < component.block_count && n < MAX_PLANNED_BLOCKS; ++b, ++n) {
      BlockPlan& p = r.plan[n];
      p.frame_index = scan.frame_index;
      p.dc_slot = scan.dc_selector;
      p.ac_slot = static_cast<uint8_t>(scan.ac_selector + 4);
      p.half_size = half ? 1 : 0;
      if (n < read) {
        p.block = decoder.block_buffer + 64 * n;
        p.places = half ? CORNER_PLACES.data() : NATURAL_PLACES.data();
        p.reconstruct = component.decode_enabled;
        p.clear = 1;
      } else {
        p.block = scratch_block;
        p.places = NO_PLACES.data();
        p.reconstruct = 0;
        p.clear = 0;
      }
    }
  }
  r.blocks = n;
}

}  // namespace

void BuildHuffmanLookup(int slot) {
  const HuffmanTable& table = decoder.huffman_tables[slot];
  const bool dc = slot < 4;
  for (int prefix = 0; prefix < (1 << LOOKUP_BITS); ++prefix) {
    uint32_t entry = NOT_WHOLE;  // a longer code
    for (int l = 1; l <= LOOKUP_BITS; ++l) {
      int32_t code = prefix >> (LOOKUP_BITS - l);
      if (code > table.max_code[l]) continue;
      int32_t index = table.first_index[l] + code - table.min_code[l];
      int symbol = index < 0 || index >= table.symbol_count ? 0 : table.symbols[index];
      int size = dc ? symbol : symbol & 15;
      entry = static_cast<uint32_t>(l << 16 | symbol << 8) | NOT_WHOLE;
      // The coefficient's bits, where they follow within the prefix.
      if (size <= 15 && l + size <= LOOKUP_BITS) {
        auto bits = static_cast<uint16_t>((prefix >> (LOOKUP_BITS - l - size)) & ((1 << size) - 1));
        int16_t value = size == 0 ? int16_t{0} : ExtendSign(bits, static_cast<uint8_t>(size));
        int step = (symbol >> 4) + 1;
        if (dc) {
          step = 0;
        } else if (size == 0) {
          step = symbol == 0xF0 ? 16 : 64;
        }
        entry = static_cast<uint32_t>(static_cast<uint16_t>(value)) << 16 |
                static_cast<uint32_t>(step << 8 | (l + size));
      }
      break;
    }
    lookups[slot][prefix] = entry;
  }
  if (dc) return;
  // Pairs: a coefficient or a run of sixteen zeros, and the whole symbol behind it.
  for (int prefix = 0; prefix < (1 << LOOKUP_BITS); ++prefix) {
    uint32_t first = lookups[slot][prefix];
    int taken = static_cast<int>(first & ENTRY_TAKEN);
    uint64_t pair = first | static_cast<uint64_t>(taken) << 32;
    int rest = LOOKUP_BITS - taken;  // NOT_WHOLE leaves none
    if (rest > 0 && ((first >> 8) & 0xFF) != 64) {
      uint32_t second = lookups[slot][(prefix << taken) & ((1 << LOOKUP_BITS) - 1)];
      // The entry of the bits behind the first symbol, padded with zeros; it holds for them when
      // it takes no more bits than are there.
      int second_taken = static_cast<int>(second & ENTRY_TAKEN);
      if (second_taken <= rest) {
        pair = (first & ~ENTRY_TAKEN) | static_cast<uint32_t>(taken + second_taken);
        pair |= static_cast<uint64_t>((second & ~ENTRY_TAKEN) | static_cast<uint32_t>(taken)) << 32;
      }
    }
    pair_lookups[slot - 4][prefix] = pair;
  }
}

void OpenFastReader(FastReader* reader) {
  reader->window = OpenWindow();
  reader->opened_at = Position(reader->window);
  PlanBlocks(*reader);
}

void DecodeMcuFast(FastReader* reader) {
  // The window in locals, so that it can live in registers.
  BitWindow w = reader->window;
  uint64_t opened_at = reader->opened_at;
  Reconstruction reconstruction;
  for (int n = 0; n < reader->blocks; ++n) {
    const BlockPlan& p = reader->plan[n];
    bool any_ac = DecodeBlockFast(w, &opened_at, p);
    if (p.reconstruct) Reconstruct(reconstruction, p, any_ac);
  }
  FinishReconstruction(reconstruction);
  reader->window = w;
  reader->opened_at = opened_at;
  decoder.current_block = decoder.block_buffer + 64 * reader->blocks;
}

void CloseFastReader(FastReader* reader) {
  CloseWindow(reader->window, reader->opened_at);
  reader->opened_at = Position(reader->window);
}

void UseFastHuffman(bool use) {
  fast_huffman = use;
}

bool FastHuffmanInUse() {
  return fast_huffman;
}
