// The bit window: entropy-coded bits taken up to 64 at a time straight from a buffer of bytes,
// for the fast entropy decoder.
//
// A window is a plain record, owned by whoever opened it; the primitives below take it by
// pointer and touch nothing but the window and the bytes of its buffer. The contract:
//
// - The buffer runs from `start` to `end`, and at least BIT_WINDOW_SLACK bytes behind `end` may
//   be read (their bits are never taken).
// - Bits are numbered from the buffer's start, most significant bit of each byte first: bit i is
//   bit 7 - i % 8 of byte i / 8. The window's position is the number of the next bit to take.
// - Plain data: every byte from the position up to `limit` is data, taken as it stands. The
//   opener finds the limit, the first byte at which the data stops being plain (a 0xFF, or the
//   buffer's end); the window never reads a bit at or beyond it, with one exception:
// - A stuffed pair FF 00 at the limit, wholly within the buffer, is passed as a bit-by-bit reader
//   passes it: the FF gives no bits, and the 00 gives the data byte 0xFF. The window overwrites
//   the 00 in the buffer with 0xFF so that it can load it with its neighbours; CloseBitWindow
//   writes the 00 back if no bit of that byte was taken, so that the buffer then holds what a
//   reader standing before the pair expects. The window passes one pair at a time: it stops at
//   the next pair while bits from before the last one are still in it.
// - Anything else at the limit (an FF before any other byte, the buffer's end) stops the window:
//   RefillBitWindow then leaves fewer bits in it, and a caller that needs more than `count` bits
//   must take them another way, after closing the window.
// - `bits` holds the next `count` bits, left-aligned (bit 63 is the next one); the bits below
//   them are 0. After RefillBitWindow a window holds at least 32 bits unless the limit is less
//   than 32 bits away.
// - A window that has been closed is not used again: it is opened afresh.
#pragma once

#include <cstdint>
#include <cstring>

// Bytes behind a buffer's end that a window may read: one load of eight bytes that starts before
// the end.
constexpr int BIT_WINDOW_SLACK = 8;

struct BitWindow {
  uint8_t* start;           // the buffer
  uint8_t* end;             // one past its last byte
  const uint8_t* next;      // the first byte not yet loaded into `bits`
  const uint8_t* limit;     // where the plain data ends
  const uint8_t* fast_end;  // eight bytes from below here all lie before the limit
  uint8_t* stuffed;         // the data byte of the last stuffed pair passed, or null
  uint64_t bits;            // the next `count` bits, left-aligned
  unsigned count;
};

// A stuffed pair FF 00 at `p`, wholly before `end`: the data byte 0xFF, whose bits the 00 holds.
inline bool IsStuffedPair(const uint8_t* p, const uint8_t* end) {
  return p + 1 < end && p[0] == 0xFF && p[1] == 0x00;
}

// Opens `window` over the buffer at bit `position`, with the plain data up to `limit`.
void OpenBitWindow(BitWindow* window, uint8_t* start, uint8_t* end, uint64_t position,
                   const uint8_t* limit);

// Ends the window: writes back the 00 of a stuffed pair from whose data byte no bit was taken.
// Returns the position of the next bit.
uint64_t CloseBitWindow(const BitWindow* window);

// The number of the last bit taken before `position` (after at least one was taken), passing
// over the FF of a stuffed pair, which has no bits.
uint64_t LastBitBefore(const BitWindow* window, uint64_t position);

// The loading of whole bytes near the limit, and behind a stuffed pair there.
void RefillNearLimit(BitWindow* window);

// The position of the next bit.
inline uint64_t BitWindowPosition(const BitWindow* w) {
  uint64_t position = static_cast<uint64_t>(w->next - w->start) * 8 - w->count;
  // The next bit lies before the last stuffed pair passed, whose FF has no bits.
  if (w->stuffed != nullptr && w->count > 8 * static_cast<uint64_t>(w->next - w->stuffed)) {
    position -= 8;
  }
  return position;
}

// Eight bytes as one big-endian number.
inline uint64_t LoadBigEndian(const uint8_t* p) {
  uint64_t bytes;
  std::memcpy(&bytes, p, 8);
  return __builtin_bswap64(bytes);
}

// Tops the window up to at least 56 bits, or to the limit, when it holds fewer than 32 (the code
// of a symbol and the bits behind it never take more than 31). The eight bytes loaded lie before
// the limit; the bits of a byte only partly counted are loaded again, to the same place, next
// time.
inline void RefillBitWindow(BitWindow* w) {
  if (w->count >= 32) return;
  if (w->next < w->fast_end) [[likely]] {
    w->bits |= LoadBigEndian(w->next) >> w->count;
    w->next += (63 - w->count) >> 3;
    w->count |= 56;
    return;
  }
  RefillNearLimit(w);
}

// The next n bits (1 to 32), without taking them.
inline uint32_t PeekBits(const BitWindow* w, int n) {
  return static_cast<uint32_t>(w->bits >> (64 - n));
}

// Takes n bits, no more than the window holds.
inline void SkipBits(BitWindow* w, unsigned n) {
  w->bits <<= n;
  w->count -= n;
}
