// SPDX-License-Identifier: MIT
// A worker thread of a parallel decode: its own buffer of the file, through which it runs MCUs
// with the fast path (decoder/fast/mcu_run.h), the scan's MCU plans, and the store that
// converts an MCU and writes it to its place in the picture. A worker writes nothing but its own
// record and the picture's rows of the MCUs it decodes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoder/decoder_state.h"
#include "decoder/fast/mcu_plan.h"
#include "decoder/fast/source_buffer.h"
#include "output/writers.h"
#include "platform/core/file.h"

struct SegmentWorker {
  SourceBuffer source;
  McuPlan plan;       // the blocks that the writer reads, as the sequential decode plans them
  McuPlan skim_plan;  // the same blocks with every coefficient dropped
  McuPlan keep_plan;  // the blocks of `plan` left unreconstructed, for a coefficient store
  McuStore* store;    // converts and stores one MCU at a place
  alignas(16) int16_t blocks[MAX_PLANNED_BLOCKS * 64];
  alignas(16) int16_t scratch[64];
};

// Readies a worker over its buffer of `capacity` bytes (and SOURCE_SLACK behind) for the MCUs
// of the current scan.
inline void StartSegmentWorker(const Decode& decoder, SegmentWorker* worker, const InputFile* file,
                               uint8_t* buffer, size_t capacity) {
  worker->source = MakeSourceBuffer(file, buffer, capacity);
  PlanMcu(decoder, &worker->plan, worker->blocks, worker->scratch);
  PlanMcuWithoutStores(decoder, &worker->skim_plan, worker->scratch);
  PlanMcuWithoutReconstruction(decoder, &worker->keep_plan, worker->blocks, worker->scratch);
  worker->store = SelectMcuStore(decoder.frame.layout, decoder.image.half_size != 0);
}
