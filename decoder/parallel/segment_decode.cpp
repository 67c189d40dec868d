#include "decoder/parallel/segment_decode.h"

#include <cstring>

#include "decoder/fast/huffman_lookup.h"

void StartSegmentWorker(SegmentWorker* worker, const InputFile* file, uint8_t* buffer,
                        size_t capacity) {
  worker->source = MakeSourceBuffer(file, buffer, capacity);
  PlanMcu(&worker->plan, worker->blocks, worker->scratch);
  PlanMcuWithoutStores(&worker->skim_plan, worker->scratch);
  worker->store = SelectMcuStore(decoder.frame.layout, decoder.image.half_size != 0);
}

void HoldSegmentBytes(SegmentWorker* worker, uint64_t bit, size_t ahead) {
  SourceBuffer& source = worker->source;
  uint64_t byte = bit >> 3;
  if (SourceHolds(source, byte, ahead)) return;
  bool entered = (bit & 7) != 0;  // bits of the point's byte are taken already
  if (entered && byte >= source.base && byte < source.base + source.length) {
    // The point's byte as the window left it: the data byte of a stuffed pair holds 0xFF.
    MoveSourceTo(&source, byte);
    return;
  }
  // Read afresh, with the byte before: the point's byte, entered, is the data byte of a stuffed
  // pair when the file holds FF 00 there, and the window reads it as 0xFF.
  ClearSource(&source);
  MoveSourceTo(&source, byte > 0 ? byte - 1 : 0);
  if (entered && byte > 0 && source.length >= 2 && IsStuffedPair(source.bytes, source.bytes + 2)) {
    source.bytes[1] = 0xFF;
  }
}

namespace {

// The window over the bytes that the buffer holds, at the point.
void OpenWindowOverSource(SegmentWorker* worker, BitWindow* window, uint64_t bit) {
  SourceBuffer& source = worker->source;
  uint8_t* start = source.bytes;
  uint8_t* end = source.bytes + source.length;
  auto at = static_cast<size_t>((bit >> 3) - source.base);
  // The plain data runs from the first byte not yet entered to the first 0xFF.
  const uint8_t* first_new = start + at + ((bit & 7) != 0 ? 1 : 0);
  const uint8_t* limit = end;
  if (first_new < end) {
    auto* ff = static_cast<const uint8_t*>(
        std::memchr(first_new, 0xFF, static_cast<size_t>(end - first_new)));
    if (ff != nullptr) limit = ff;
  }
  OpenBitWindow(window, start, end, bit - source.base * 8, limit);
}

}  // namespace

void OpenSegmentWindow(SegmentWorker* worker, BitWindow* window, uint64_t bit) {
  HoldSegmentBytes(worker, bit, MCU_MARGIN);
  OpenWindowOverSource(worker, window, bit);
}

uint64_t CloseSegmentWindow(SegmentWorker* worker, BitWindow* window) {
  uint64_t position = PointOfWindow(window);
  CloseBitWindow(window);
  return worker->source.base * 8 + position;
}

namespace {

// Data bytes from a point with their stuffing undone: enough for a symbol and its bits (at most
// 31 bits) behind a partly taken byte.
constexpr int UNSTUFFED_BYTES = 8;

struct Unstuffed {
  uint8_t data[UNSTUFFED_BYTES + BIT_WINDOW_SLACK] = {};
  size_t place[UNSTUFFED_BYTES];  // the buffer's byte whose bits data[i] holds
  bool stuffed[UNSTUFFED_BYTES];  // data[i] is the data byte 0xFF of a stuffed pair
  int count = 0;
};

// The data bytes of the buffer from the byte of bit `position` on, as the bit-by-bit reader
// takes them: the byte of a partly taken bit as it stands (0xFF for a stuffed pair's data
// byte, which the window has written over the 00), then plain bytes and the data bytes of
// stuffed pairs, up to any other 0xFF or the end of the bytes held.
Unstuffed UnstuffFrom(const SourceBuffer& source, uint64_t position) {
  Unstuffed u;
  const uint8_t* start = source.bytes;
  const uint8_t* end = source.bytes + source.length;
  const uint8_t* p = start + (position >> 3);
  if ((position & 7) != 0 && p < end) {
    u.data[0] = *p;
    u.place[0] = static_cast<size_t>(p - start);
    u.stuffed[0] = *p == 0xFF;  // a byte with bits taken is never a 0xFF of the file
    u.count = 1;
    ++p;
  }
  while (u.count < UNSTUFFED_BYTES && p < end) {
    bool pair = IsStuffedPair(p, end);
    if (*p == 0xFF && !pair) break;
    if (pair) ++p;
    u.data[u.count] = pair ? 0xFF : *p;
    u.place[u.count] = static_cast<size_t>(p - start);
    u.stuffed[u.count] = pair;
    ++u.count;
    ++p;
  }
  return u;
}

// The buffer's bit number of bit t of the unstuffed bytes, as BitWindowPosition numbers it: at
// the start of a stuffed pair's data byte, the pair's FF.
uint64_t PlaceOfBit(const Unstuffed& u, uint64_t t) {
  auto i = static_cast<int>(t >> 3);
  if (i >= u.count) return (u.place[u.count - 1] + 1) * 8;
  uint64_t byte = u.place[i] - ((t & 7) == 0 && u.stuffed[i] ? 1 : 0);
  return byte * 8 + (t & 7);
}

}  // namespace

void WorkerSlowUnit::operator()(BitWindow* window, int slot, int size_mask, int* symbol,
                                uint16_t* bits) {
  *symbol = 0;
  *bits = 0;
  if (stopped) return;
  SourceBuffer& source = worker->source;
  uint64_t bit = source.base * 8 + PointOfWindow(window);
  CloseBitWindow(window);
  // The pairs of up to UNSTUFFED_BYTES data bytes, in the buffer.
  HoldSegmentBytes(worker, bit, 2 * UNSTUFFED_BYTES + 1);
  uint64_t position = bit - source.base * 8;
  Unstuffed u = UnstuffFrom(source, position);
  BitWindow flat;
  OpenBitWindow(&flat, u.data, u.data + u.count, position & 7, u.data + u.count);
  int length, value;
  LookUpCodeFrom(slot, flat.bits, 1, &length, &value);
  int size = value & size_mask;
  auto taken = static_cast<unsigned>(length + size);
  if (u.count == 0 || size > 16 || taken > flat.count) {
    stopped = true;
    OpenWindowOverSource(worker, window, bit);  // for the rest of the MCU, which is not used
    return;
  }
  *symbol = value;
  *bits = static_cast<uint16_t>(((flat.bits << length) >> (63 - size)) >> 1);
  uint64_t t = (position & 7) + taken;
  // The window enters a partly taken data byte of a stuffed pair as the data byte 0xFF.
  auto i = static_cast<int>(t >> 3);
  if ((t & 7) != 0 && i < u.count && u.stuffed[i]) source.bytes[u.place[i]] = 0xFF;
  OpenSegmentWindow(worker, window, source.base * 8 + PlaceOfBit(u, t));
}
