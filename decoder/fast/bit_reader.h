// SPDX-License-Identifier: MIT
// The fast path's bit reader: entropy-coded bits taken up to 64 at a time from bytes of the file
// held in memory, with the byte stuffing undone as the bytes enter the register, as stb_image's
// and libjpeg-turbo's readers do. The bytes are only read, never written.
//
// A reader is a plain record, owned by whoever opened it; the primitives below take it by
// pointer and touch nothing but the reader. The contract:
//
// - Bits are numbered by their place in the file: bit 8 * o + i is bit 7 - i of the byte at file
//   offset o, 0 the highest. The data byte 0xFF of a stuffed pair FF 00 is numbered as its FF;
//   the 00 has no bits. A reader's position is the number of its next bit.
// - Plain data (bytes other than 0xFF) enters the register up to eight bytes at a time up to
//   `limit`, the next 0xFF of the bytes held. There a stuffed pair gives the data byte 0xFF, and
//   the plain data behind it runs to the next 0xFF.
// - Anything else at the limit (an FF before a marker code, an FF or the end of the bytes held)
//   stops the data: from then on the register is topped up with zero bits, counted in `padding`.
//   A decode that took one of them read past the data (ReadPastTheData), and what it decoded
//   does not stand: its caller decodes that part again another way. So a decode never needs to
//   ask whether bits are there: after RefillBits the register holds at least 32.
// - `bits` holds the next `count` bits, left-aligned (bit 63 is the next one); the bits below
//   them are 0.
#pragma once

#include <cstdint>
#include <cstring>

// Bytes behind the end of the bytes held that a reader may read (but never uses): one load of
// eight bytes that starts before the end.
constexpr int BIT_READER_SLACK = 8;

struct BitReader {
  const uint8_t* start;     // the bytes held: start[0] is the byte at file offset `base`
  const uint8_t* end;       // one past the bytes held
  const uint8_t* origin;    // the byte where the reader was opened: the first it loaded
  const uint8_t* next;      // the first byte not yet in the register
  const uint8_t* limit;     // the first 0xFF from `next` on, or `end`
  const uint8_t* fast_end;  // eight bytes from below here all lie before the limit
  uint64_t base;
  uint64_t bits;     // the next `count` bits, left-aligned
  unsigned count;    // bits in the register, the padding among them
  unsigned padding;  // zero bits put into the register once the data stopped
};

// Opens a reader over the bytes from `start` to `end` (file offsets from `base` on) at bit
// `position` of the file, which must lie within them. The position is never that of a stuffed
// pair's 00.
void OpenBitReader(BitReader* reader, const uint8_t* start, const uint8_t* end, uint64_t base,
                   uint64_t position);

// The position of the next bit. Meaningless once the reader has read past the data.
uint64_t BitReaderPosition(const BitReader* reader);

// True when a bit taken was one of the zeros behind the data.
inline bool ReadPastTheData(const BitReader* r) {
  return r->count < r->padding;
}

// Makes ReadPastTheData true from now on: for data that the fast path does not decode (a
// coefficient of more than 16 bits).
inline void GiveUpOnData(BitReader* r) {
  r->padding = 1u << 30;
}

// Loads the register up to the limit, passes a stuffed pair there, and pads it with zeros where
// the data stops.
void RefillNearLimit(BitReader* reader);

// True when the data byte that ends just before byte `end` is a stuffed pair FF 00, the data
// beginning at byte `first` (both counted alike, byte_at(offset) the byte there). Every 0xFF
// among the data is the first byte of a pair; the byte before the data is none of it, and may
// be an FF (the last byte of a scan header).
template <typename ByteAt>
inline bool StuffedPairEndsAt(uint64_t end, uint64_t first, ByteAt&& byte_at) {
  return end - first >= 2 && byte_at(end - 1) == 0x00 && byte_at(end - 2) == 0xFF;
}

// Eight bytes as one big-endian number.
inline uint64_t LoadBigEndian(const uint8_t* p) {
  uint64_t bytes;
  std::memcpy(&bytes, p, 8);
  return __builtin_bswap64(bytes);
}

// Tops the register up to at least 56 bits when it holds fewer than 32 (the code of a symbol and
// the bits behind it never take more than 32). The bits of a byte only partly counted are loaded
// again, to the same place, next time.
inline void RefillBits(BitReader* r) {
  if (r->count >= 32) return;
  if (r->next < r->fast_end) [[likely]] {
    r->bits |= LoadBigEndian(r->next) >> r->count;
    r->next += (63 - r->count) >> 3;
    r->count |= 56;
    return;
  }
  RefillNearLimit(r);
}

// The next n bits (1 to 32), without taking them.
inline uint32_t PeekBits(const BitReader* r, int n) {
  return static_cast<uint32_t>(r->bits >> (64 - n));
}

// Takes n bits, no more than the register holds.
inline void SkipBits(BitReader* r, unsigned n) {
  r->bits <<= n;
  r->count -= n;
}
