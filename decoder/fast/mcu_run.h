// SPDX-License-Identifier: MIT
// Runs of MCUs through the fast path: from a point of the scan (the next bit, numbered as the bit
// reader numbers it, and the DC predictors) through a bit reader over a buffer of the file of
// its own, with the block decoding of fast_blocks.h. Where an MCU does not stand (its data stops
// at a marker, any other 0xFF or the end of the file, or it holds a coefficient of more than 16
// bits) the run stops before it: the point it leaves is one from which the 1.1 decoder goes on
// exactly as it would have. Both the sequential fast path (fast_scan.h) and the workers of the
// parallel decode run MCUs this way.
//
// Here too are the rules that tie a point to the 1.1 decoder: the point where it stands, the
// decoder put where a point stands, and the restart marker behind an interval as its marker
// search finds it. The 1.1 reader writes the data byte 0xFF over the 00 of each stuffed pair it
// enters; that shows only in the byte under its cursor, and only PlaceDecoderAt rebuilds it.
#pragma once

#include <cstdint>

#include "decoder/decoder_state.h"
#include "decoder/fast/bit_reader.h"
#include "decoder/fast/fast_blocks.h"
#include "decoder/fast/mcu_plan.h"
#include "decoder/fast/source_buffer.h"

static_assert(SOURCE_SLACK >= BIT_READER_SLACK, "a bit reader over a buffer reads behind it");

// Bytes that a buffer holds from an MCU's start on before the MCU is decoded: more than any MCU
// of MAX_PLANNED_BLOCKS blocks can take (a block's symbols and bits take at most 1,985 bits,
// twice that in bytes where every byte is a stuffed pair).
constexpr size_t MCU_MARGIN = 8192;

// A point of the scan between two MCUs.
struct SegmentPoint {
  uint64_t bit;  // the next bit: 8 * (its byte's offset in the file) + its place, 0 the highest
  int16_t dc_predictor[MAX_COMPONENTS];
};

// A point of the scan from which the 1.1 decoder can go on: `mcu` MCUs are done, the bit reader
// stands before `bit` and the DC predictors are `dc_predictor`. `fresh`: the point begins a
// restart interval (its marker taken, nothing of it read); otherwise it lies after an MCU (at an
// interval's end, before the marker that follows).
struct ScanPoint {
  uint32_t mcu;
  bool fresh;
  SegmentPoint at;
};

// What ended a run of MCUs.
enum class RunEnd {
  DONE,       // all the MCUs asked for
  STOPPED,    // the caller's test before or after an MCU said so
  NOT_TAKEN,  // the next MCU does not stand
};

// Makes the buffer hold `ahead` bytes from file offset `offset` on (or the file's rest).
inline void HoldBytes(SourceBuffer* source, uint64_t offset, size_t ahead) {
  if (!SourceHolds(*source, offset, ahead)) MoveSourceTo(source, offset);
}

// Opens `reader` at bit `bit` of the file, with the buffer holding MCU_MARGIN bytes there.
void OpenReaderAt(SourceBuffer* source, BitReader* reader, uint64_t bit);

// Decodes up to `count` MCUs from `point` with `plan`. Before each MCU, before(point, n) may stop
// the run: with kEveryPoint it sees the point before MCU n of the run; without, only n (the point
// is then worked out only where the run ends). After each MCU, after(n) finds the MCU's blocks
// where the plan put them, and may stop the run too. `point` ends after the last MCU decoded, or
// before the one that stopped the run or that does not stand.
template <bool kEveryPoint, typename Before, typename After>
RunEnd RunMcus(SourceBuffer* source, SegmentPoint* point, const McuPlan& plan, uint32_t count,
               Before&& before, After&& after) {
  BitReader reader;
  OpenReaderAt(source, &reader, point->bit);
  RunEnd end = RunEnd::DONE;
  for (uint32_t n = 0; n < count; ++n) {
    if (reader.next + MCU_MARGIN > reader.end && !source->at_end)
      OpenReaderAt(source, &reader, BitReaderPosition(&reader));
    // The reader before the MCU, for its point should the run end there.
    const BitReader before_mcu = reader;
    if constexpr (kEveryPoint) point->bit = BitReaderPosition(&before_mcu);
    if (!before(static_cast<const SegmentPoint&>(*point), n)) {
      end = RunEnd::STOPPED;
      break;
    }
    int16_t dc_predictor[MAX_COMPONENTS];
    for (int c = 0; c < MAX_COMPONENTS; ++c) dc_predictor[c] = point->dc_predictor[c];
    DecodeMcuBlocks(&reader, plan, dc_predictor);
    if (ReadPastTheData(&reader)) {
      reader = before_mcu;
      end = RunEnd::NOT_TAKEN;
      break;
    }
    for (int c = 0; c < MAX_COMPONENTS; ++c) point->dc_predictor[c] = dc_predictor[c];
    if (!after(n)) {
      end = RunEnd::STOPPED;
      break;
    }
  }
  point->bit = BitReaderPosition(&reader);
  return end;
}

// The point where the 1.1 decoder stands after `mcu` MCUs of the scan; `fresh`: at the start of
// an interval whose marker it has taken. A decoder that has readied an interval and read nothing
// of it stands on a fresh point too.
ScanPoint PointOfDecoder(const Decode& decoder, uint32_t mcu, bool fresh);

// Puts the 1.1 decoder's input buffer, bit reader and DC predictors where the point stands (at a
// fresh point, ResetInterval is still to come). -1 when the file does not hold the point.
int PlaceDecoderAt(Decode& decoder, const ScanPoint& point);

// The next marker code of the file from `from` on (before `to`), with `before` the byte in front
// of `from`, read through the buffer. Returns its offset, or `to` when there is none; `*code` is
// the marker's code.
uint64_t FindMarkerInFile(SourceBuffer* source, uint64_t from, uint64_t to, uint8_t before,
                          uint8_t* code);

// The marker behind an interval that ended at `end` (the next bit) of the scan whose data begins
// at file offset `data_start`, as the 1.1 decoder's marker search finds it from the byte under
// its cursor there. Returns its offset, or `to` when there is none before `to`. False where that
// search would see what the file does not hold: the cursor's 0xFF written over a stuffed 00,
// right before a byte that it would then take as a marker code.
bool FindMarkerBehind(SourceBuffer* source, uint64_t data_start, uint64_t end, uint64_t to,
                      uint64_t* at, uint8_t* code);

// The restart marker behind interval i, which ended at `end` (the next bit): found as the 1.1
// decoder's search finds it, RSTm with m = i mod 8, and not the file's last byte (the search
// would then report the end of the file). True with its offset in `*at` when it is that marker;
// false where anything else stands there, for the 1.1 decoder to find and report.
bool RestartMarkerBehind(SourceBuffer* source, uint64_t data_start, uint64_t end, uint32_t i,
                         uint64_t file_size, uint64_t* at);
