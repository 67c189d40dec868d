// SPDX-License-Identifier: MIT
#include "decoder/fast/bit_reader.h"

namespace {

// Where the plain data from `next` on ends: the first 0xFF, or the end of the bytes held.
void FindLimit(BitReader* r) {
  auto* ff = static_cast<const uint8_t*>(
      std::memchr(r->next, 0xFF, static_cast<size_t>(r->end - r->next)));
  r->limit = ff != nullptr ? ff : r->end;
  r->fast_end = r->limit - r->start >= 8 ? r->limit - 7 : r->start;
}

// True when the data byte that ends at `p` (one past its last byte) is a stuffed pair's; the
// data, for the reader, begins at the byte where it was opened.
bool PairEndsAt(const BitReader* r, const uint8_t* p) {
  return StuffedPairEndsAt(static_cast<uint64_t>(p - r->start),
                           static_cast<uint64_t>(r->origin - r->start),
                           [r](uint64_t offset) { return r->start[offset]; });
}

}  // namespace

void OpenBitReader(BitReader* r, const uint8_t* start, const uint8_t* end, uint64_t base,
                   uint64_t position) {
  const uint8_t* origin = start + ((position >> 3) - base);
  *r = BitReader{start, end, origin, origin, nullptr, nullptr, base, 0, 0, 0};
  FindLimit(r);
  RefillBits(r);
  SkipBits(r, static_cast<unsigned>(position & 7));
}

uint64_t BitReaderPosition(const BitReader* r) {
  // The bits still in the register are the last ones of the data bytes before `next`: walk back
  // over those bytes, two for a stuffed pair.
  unsigned left = r->count - r->padding;
  const uint8_t* p = r->next;
  for (; left >= 8; left -= 8) p -= PairEndsAt(r, p) ? 2 : 1;
  if (left == 0) return (r->base + static_cast<uint64_t>(p - r->start)) * 8;
  p -= PairEndsAt(r, p) ? 2 : 1;
  return (r->base + static_cast<uint64_t>(p - r->start)) * 8 + (8 - left);
}

void RefillNearLimit(BitReader* r) {
  while (r->count <= 56) {
    if (r->next < r->limit) {
      r->bits |= static_cast<uint64_t>(*r->next) << (56 - r->count);
      ++r->next;
      r->count += 8;
    } else if (r->padding == 0 && r->end - r->next >= 2 && r->next[0] == 0xFF &&
               r->next[1] == 0x00) {
      // A stuffed pair: the data byte 0xFF, then the plain data behind it.
      r->bits |= uint64_t{0xFF} << (56 - r->count);
      r->next += 2;
      r->count += 8;
      FindLimit(r);
    } else {
      // The data stops here: zeros from now on.
      r->count += 8;
      r->padding += 8;
    }
  }
}
