// SPDX-License-Identifier: MIT
#include "decoder/fast/mcu_run.h"

#include <bit>

#include "decoder/fast/marker_search.h"
#include "decoder/huffman.h"
#include "decoder/input_buffer.h"
#include "decoder/markers.h"
#include "platform/core/file.h"

namespace {

// The data byte that holds the last bit taken before `bit` (which follows at least one bit of
// the scan, whose data begins at file offset `data_start`): the file offset of its first byte,
// and whether it is a stuffed pair FF 00. byte_at(offset) gives the file's byte there, or -1
// past its end.
struct DataByte {
  uint64_t offset;
  bool pair;
};

template <typename ByteAt>
DataByte LastDataByteBefore(uint64_t bit, uint64_t data_start, ByteAt&& byte_at) {
  uint64_t byte = bit >> 3;
  DataByte last{byte, false};
  if ((bit & 7) == 0) {
    // The byte before. A restart marker's code is never FF, so the scan's start is the one
    // place where data follows an FF that is not the data's.
    bool pair = StuffedPairEndsAt(byte, data_start, byte_at);
    last.offset = byte - (pair ? 2 : 1);
  }
  last.pair = byte_at(last.offset) == 0xFF;
  return last;
}

}  // namespace

void OpenReaderAt(SourceBuffer* source, BitReader* reader, uint64_t bit) {
  HoldBytes(source, bit >> 3, MCU_MARGIN);
  OpenBitReader(reader, source->bytes, source->bytes + source->length, source->base, bit);
}

ScanPoint PointOfDecoder(const Decode& decoder, uint32_t mcu, bool fresh) {
  const InputBuffer& in = decoder.scan.input_buffer;
  uint64_t cursor = InputOffset(decoder, in.cursor);
  ScanPoint point{mcu, fresh, {cursor * 8, {0, 0, 0, 0}}};
  if (fresh || decoder.scan.fresh_byte) {
    // On the interval's first byte, nothing of it entered.
    point.fresh = true;
    return point;
  }
  if (decoder.scan.bit_mask != 0) {
    // Within the byte under the cursor. An entered 0xFF is a stuffed pair's data byte, written
    // over the pair's 00: the pair's bits are numbered from its FF, the byte before.
    uint64_t byte = *in.cursor == 0xFF ? cursor - 1 : cursor;
    point.at.bit = byte * 8 + static_cast<uint64_t>(std::countl_zero(decoder.scan.bit_mask));
  } else {
    point.at.bit = (cursor + 1) * 8;  // the byte under the cursor is used up
  }
  for (int c = 0; c < MAX_COMPONENTS; ++c) point.at.dc_predictor[c] = decoder.scan.dc_predictor[c];
  return point;
}

int PlaceDecoderAt(Decode& decoder, const ScanPoint& point) {
  if (point.fresh) return PlaceInputBuffer(decoder, point.at.bit >> 3);
  // The reader stands on the data byte of the last bit taken: for a stuffed pair on its 00,
  // which it has written the data byte 0xFF over.
  const InputFile* file = decoder.call.input_file;
  DataByte last =
      LastDataByteBefore(point.at.bit, decoder.scan.data_start, [file](uint64_t offset) {
        uint8_t byte;
        return ReadInputFileAt(file, offset, &byte, 1) == 1 ? int{byte} : -1;
      });
  if (PlaceInputBuffer(decoder, last.offset + (last.pair ? 1 : 0)) != 0) return -1;
  if (last.pair) *decoder.scan.input_buffer.cursor = 0xFF;
  PlaceBitReaderAfter(decoder,
                      (point.at.bit & 7) != 0 ? static_cast<unsigned>(point.at.bit & 7) - 1 : 7);
  for (int c = 0; c < MAX_COMPONENTS; ++c) decoder.scan.dc_predictor[c] = point.at.dc_predictor[c];
  return 0;
}

uint64_t FindMarkerInFile(SourceBuffer* source, uint64_t from, uint64_t to, uint8_t before,
                          uint8_t* code) {
  while (from < to) {
    if (!SourceHolds(*source, from, 1)) MoveSourceTo(source, from);
    if (from >= source->base + source->length) return to;  // the file ended
    size_t at = static_cast<size_t>(from - source->base);
    uint64_t held_end = source->base + source->length;
    size_t n = static_cast<size_t>((to < held_end ? to : held_end) - source->base);
    size_t found = FindMarkerCode(source->bytes, at, n, at == 0 ? before : source->bytes[at - 1]);
    if (found < n) {
      *code = source->bytes[found];
      return source->base + found;
    }
    before = source->bytes[n - 1];
    from = source->base + n;
  }
  return to;
}

bool FindMarkerBehind(SourceBuffer* source, uint64_t data_start, uint64_t end, uint64_t to,
                      uint64_t* at, uint8_t* code) {
  auto byte_at = [source](uint64_t offset) {
    HoldBytes(source, offset, 1);
    return offset - source->base < source->length ? int{source->bytes[offset - source->base]} : -1;
  };
  DataByte last = LastDataByteBefore(end, data_start, byte_at);
  if (!last.pair) {
    *at = FindMarkerInFile(source, last.offset + 1, to, static_cast<uint8_t>(byte_at(last.offset)),
                           code);
    return true;
  }
  // The search starts at the cursor's 0xFF, on the pair's 00.
  int next = byte_at(last.offset + 2);
  if (next >= 0 && IsMarkerCode(0xFF, static_cast<uint8_t>(next))) return false;
  *at = FindMarkerInFile(source, last.offset + 2, to, 0xFF, code);
  return true;
}

bool RestartMarkerBehind(SourceBuffer* source, uint64_t data_start, uint64_t end, uint32_t i,
                         uint64_t file_size, uint64_t* at) {
  uint8_t code = 0;
  return FindMarkerBehind(source, data_start, end, file_size, at, &code) && *at + 1 < file_size &&
         code == RestartMarker(i);
}
