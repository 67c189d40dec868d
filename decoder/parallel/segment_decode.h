// How a worker thread of a parallel decode decodes MCUs on its own: from a point of the scan
// (the next bit, counted from the start of the file, and the DC predictors), through a bit
// window over its own buffer of the file, with the block decoding of the fast reader. Wherever
// the window does not take a symbol (a marker or any 0xFF that is not stuffing, the end of the
// file, a coefficient of more than 16 bits) the worker stops before that MCU: the point it
// leaves is then one from which the sequential decoder goes on exactly as it would have.
//
// A worker touches nothing but its own record, the bytes of its buffer and, through the MCU
// store, the picture's rows of the MCUs it decodes.
#pragma once

#include <cstdint>

#include "decoder/decoder_state.h"
#include "decoder/fast/bit_window.h"
#include "decoder/fast/fast_blocks.h"
#include "decoder/fast/mcu_plan.h"
#include "decoder/parallel/source_buffer.h"
#include "output/writers.h"

static_assert(SOURCE_SLACK >= BIT_WINDOW_SLACK, "a window over a worker's buffer reads behind it");

// Bytes that a worker's buffer holds from an MCU's start on before it decodes the MCU: more than
// most MCUs take. A symbol that reaches beyond the bytes held moves the buffer on (the slow
// unit below).
constexpr size_t MCU_MARGIN = 1024;

// A point of the scan between two MCUs.
struct SegmentPoint {
  uint64_t bit;  // the next bit: 8 * (its byte's offset in the file) + its place, 0 the highest
  int16_t dc_predictor[MAX_COMPONENTS];
};

struct SegmentWorker {
  SourceBuffer source;
  McuPlan plan;       // the blocks that the writer reads, as the sequential decode plans them
  McuPlan skim_plan;  // the same blocks with every coefficient dropped
  McuStore* store;    // converts and stores one MCU at a place
  alignas(16) int16_t blocks[MAX_PLANNED_BLOCKS * 64];
  alignas(16) int16_t scratch[64];
};

// Readies a worker over its buffer of `capacity` bytes (and SOURCE_SLACK behind) for the MCUs
// of the current scan.
void StartSegmentWorker(SegmentWorker* worker, const InputFile* file, uint8_t* buffer,
                        size_t capacity);

// What ended a run of MCUs.
enum class RunEnd {
  DONE,       // all the MCUs asked for
  STOPPED,    // the caller's test before an MCU said so
  NOT_TAKEN,  // the window does not take the next MCU's data
};

// The window's position as the workers number their points: BitWindowPosition, except that the
// point just before a stuffed pair's data byte is numbered as the pair's FF (as a window that
// has not yet passed the pair numbers it), so that a point has one number, and a window opened
// there passes the pair.
inline uint64_t PointOfWindow(const BitWindow* w) {
  uint64_t position = BitWindowPosition(w);
  if (w->stuffed != nullptr && position == 8 * static_cast<uint64_t>(w->stuffed - w->start)) {
    position -= 8;
  }
  return position;
}

// Makes the worker's buffer hold `ahead` bytes from the byte of `bit` on (or the file's rest),
// with the byte of a partly taken bit as the window reads it.
void HoldSegmentBytes(SegmentWorker* worker, uint64_t bit, size_t ahead);
// Opens the worker's window at the point, with the buffer holding MCU_MARGIN bytes there.
void OpenSegmentWindow(SegmentWorker* worker, BitWindow* window, uint64_t bit);
// The number of the next bit, counted from the file's start, after closing the window.
uint64_t CloseSegmentWindow(SegmentWorker* worker, BitWindow* window);

// The slow unit of a worker: where the window does not hold a symbol whole because of the
// stuffed pairs ahead (it passes one at a time) or the end of the bytes held, the symbol is read
// from the bytes with their stuffing undone (the buffer moved on first where needed), and the
// window opened again behind it. Where the data stops (any other 0xFF,
// the end of the file) or the symbol takes more than 16 bits after its code, the worker stops:
// the symbol is 0, the bits none, and the MCU is not used.
struct WorkerSlowUnit {
  SegmentWorker* worker;
  bool stopped = false;
  void operator()(BitWindow* window, int slot, int size_mask, int* symbol, uint16_t* bits);
};

// Decodes up to `count` MCUs from `point` with `plan`. Before each MCU, before(point, n) may
// stop the run: with kEveryPoint it sees the point before MCU n of the run; without, only n
// (the point is then worked out only where the run ends). After each MCU, after(n) finds the
// MCU's blocks in the worker's record. `point` ends after the last MCU decoded, or before the
// one that stopped the run or that the window does not take.
template <bool kEveryPoint, typename Before, typename After>
RunEnd RunMcus(SegmentWorker* worker, SegmentPoint* point, const McuPlan& plan, uint32_t count,
               Before&& before, After&& after) {
  SourceBuffer& source = worker->source;
  BitWindow window;
  OpenSegmentWindow(worker, &window, point->bit);
  RunEnd end = RunEnd::DONE;
  for (uint32_t n = 0; n < count; ++n) {
    if (window.next + MCU_MARGIN > source.bytes + source.length && !source.at_end) {
      OpenSegmentWindow(worker, &window, CloseSegmentWindow(worker, &window));
    }
    // The window before the MCU, for its point should the run end there.
    const BitWindow before_mcu = window;
    const uint64_t base = source.base;
    if constexpr (kEveryPoint) point->bit = base * 8 + PointOfWindow(&before_mcu);
    if (!before(static_cast<const SegmentPoint&>(*point), n)) {
      end = RunEnd::STOPPED;
    } else {
      int16_t dc_predictor[MAX_COMPONENTS];
      for (int c = 0; c < MAX_COMPONENTS; ++c) dc_predictor[c] = point->dc_predictor[c];
      WorkerSlowUnit slow{worker};
      DecodeMcuBlocks(&window, slow, plan, dc_predictor);
      if (!slow.stopped) {
        for (int c = 0; c < MAX_COMPONENTS; ++c) point->dc_predictor[c] = dc_predictor[c];
        after(n);
        continue;
      }
      end = RunEnd::NOT_TAKEN;
    }
    point->bit = base * 8 + PointOfWindow(&before_mcu);
    break;
  }
  uint64_t closed = CloseSegmentWindow(worker, &window);
  if (end == RunEnd::DONE) point->bit = closed;
  return end;
}
