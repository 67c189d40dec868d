#include "decoder/fast/bit_window.h"

namespace {

uint64_t FirstBitOf(const BitWindow* w, const uint8_t* byte) {
  return static_cast<uint64_t>(byte - w->start) * 8;
}

// Where the window stands on the limit and the limit is a stuffed pair FF 00 within the buffer:
// the window goes on behind the pair with the data byte 0xFF, written over the 00. False while
// bits from before an earlier pair are in the window.
bool PassStuffedPair(BitWindow* w) {
  if (w->next != w->limit || !IsStuffedPair(w->limit, w->end)) return false;
  if (w->stuffed != nullptr) {
    if (BitWindowPosition(w) <= FirstBitOf(w, w->stuffed)) return false;
    w->stuffed = nullptr;  // the earlier pair lies behind the window, its data byte entered
  }
  uint8_t* data = w->start + (w->limit + 1 - w->start);
  *data = 0xFF;
  w->stuffed = data;
  w->next = data;
  auto* ff = static_cast<const uint8_t*>(
      std::memchr(data + 1, 0xFF, static_cast<size_t>(w->end - (data + 1))));
  w->limit = ff != nullptr ? ff : w->end;
  if (w->limit - w->start >= 8) w->fast_end = w->limit - 7;
  return true;
}

}  // namespace

void OpenBitWindow(BitWindow* w, uint8_t* start, uint8_t* end, uint64_t position,
                   const uint8_t* limit) {
  *w = BitWindow{start, end, start + (position >> 3), limit, start, nullptr, 0, 0};
  if (limit - start >= 8) w->fast_end = limit - 7;
  // The bits of the first byte before the position: that byte lies before the limit, so the
  // refill loads it, unless the window has no plain data at all (it then stays empty).
  RefillBitWindow(w);
  auto taken = static_cast<unsigned>(position & 7);
  if (w->count >= taken) SkipBits(w, taken);
}

uint64_t CloseBitWindow(const BitWindow* w) {
  uint64_t position = BitWindowPosition(w);
  if (w->stuffed != nullptr && position <= FirstBitOf(w, w->stuffed)) *w->stuffed = 0x00;
  return position;
}

uint64_t LastBitBefore(const BitWindow* w, uint64_t position) {
  uint64_t last = position - 1;
  if (w->stuffed != nullptr && (last >> 3) == static_cast<uint64_t>(w->stuffed - 1 - w->start)) {
    last -= 8;  // the FF of the stuffed pair has no bits
  }
  return last;
}

void RefillNearLimit(BitWindow* w) {
  do {
    while (w->count <= 56 && w->next < w->limit) {
      w->bits |= static_cast<uint64_t>(*w->next) << (56 - w->count);
      ++w->next;
      w->count += 8;
    }
  } while (w->count <= 56 && PassStuffedPair(w));
}
