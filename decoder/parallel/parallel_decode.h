// The state of one parallel decode of a scan, shared by its worker threads and the thread that
// called the decoder, and the two ways of cutting a scan into work: at its restart markers
// (restart_split.cpp) or where the Huffman codes resynchronise (resync_split.cpp).
//
// The work is a list of tasks, taken by the workers in their order; a task may wait only for
// tasks before it that never wait themselves, so the list always runs to its end. The MCUs that
// the workers write are reported in work items (row_progress.h), in picture order.
//
// Anything that the workers do not take ends the parallel decode at a point from which the
// sequential decoder goes on: the earliest such point of all wins, and work beyond it stops.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "decoder/parallel/row_progress.h"
#include "decoder/parallel/segment_decode.h"
#include "decoder/parallel/worker_pool.h"
#include "platform/core/types.h"

// Bytes of a worker's buffer of the file.
constexpr size_t WORKER_BUFFER_BYTES = size_t{512} << 10;
// The most segments (or runs of restart intervals) that a scan is cut into.
constexpr int MAX_SEGMENTS = 256;

// A point of the scan from which the sequential decoder can go on: `mcu` MCUs are done, the
// bit reader stands before `bit` and the DC predictors are `dc_predictor`. `fresh`: the point
// begins a restart interval (its marker taken, nothing of it read); otherwise it lies after an
// MCU (at an interval's end, before the marker that follows).
struct ScanPoint {
  uint32_t mcu;
  bool fresh;
  SegmentPoint at;
};

// The order of points in the scan: the end of an interval comes before the start of the next.
inline uint64_t PointKey(uint32_t mcu, bool fresh) {
  return uint64_t{mcu} * 2 + (fresh ? 1 : 0);
}

// The picture's MCU grid as the writers step through it.
struct McuGrid {
  int mcu_width, mcu_height;
  uint32_t mcus_per_row, rows;
  int start_y;  // out_y of the first MCU row
};

struct ParallelDecode;
using TaskRunner = void(ParallelDecode* parallel, int task, SegmentWorker* worker);

struct ParallelDecode {
  // The scan.
  uint64_t data_start;  // the file offset of its first entropy-coded byte
  uint64_t file_size;
  uint32_t mcu_count;
  uint32_t restart_interval;
  McuGrid grid;

  // The work.
  int workers;
  SegmentWorker* worker[DECODE_THREADS_MAX];
  int task_count;
  TaskRunner* run_task;
  std::atomic<int> next_task{0};
  int segments;
  uint64_t segment_bytes;
  WorkItem items[MAX_SEGMENTS];

  // The earliest point where the workers stopped, under `failure_mutex`; its key is also in
  // `failure_key` for the workers to test without the mutex (UINT64_MAX: none yet).
  std::atomic<uint64_t> failure_key{UINT64_MAX};
  std::mutex failure_mutex;
  ScanPoint failure;
  // Where the scan's last MCU left the bit reader, when every MCU was taken.
  ScanPoint end;

  WorkerPool* pool;
  void* split;         // the state of the split: restart_split.cpp's or resync_split.cpp's
  HLOCAL split_block;  // its memory
};

// The file offset of the first byte of segment (or run of restart intervals) `segment`.
inline uint64_t SegmentStart(const ParallelDecode& parallel, int segment) {
  return parallel.data_start + parallel.segment_bytes * static_cast<uint64_t>(segment);
}

// Waits until a task before this one has set the flag. The flag is tested first: the standard
// library's wait counts its waiters in a word that every thread would otherwise write.
inline void AwaitFlag(const std::atomic<bool>& flag) {
  while (!flag.load(std::memory_order_acquire)) flag.wait(false, std::memory_order_acquire);
}

// The picture's place of MCU `mcu` of the scan, as the writers step to it.
void McuPlace(const ParallelDecode& parallel, uint32_t mcu, int* x, int* y);

// Notes that the workers do not take the scan beyond `point`; the earliest point noted wins.
void StopAt(ParallelDecode* parallel, const ScanPoint& point);
// True when a point earlier than MCU `mcu` (`fresh`: at its interval's start) has been noted.
inline bool StoppedBefore(const ParallelDecode& parallel, uint32_t mcu, bool fresh) {
  return parallel.failure_key.load(std::memory_order_relaxed) < PointKey(mcu, fresh);
}

// Decodes the `count` MCUs of the scan from MCU `first` at `start` with the worker's plan,
// storing each in the picture and counting it done in `item`. Returns how it ended, with
// `start` moved to where it ended; a run that the window does not take, or that stops because
// of an earlier point, notes its point or leaves it.
RunEnd DecodeAndStore(ParallelDecode* parallel, SegmentWorker* worker, WorkItem* item,
                      uint32_t first, uint32_t count, bool fresh, SegmentPoint* start);

// The two splits: each readies its state and its tasks, or returns false when the scan is not
// worth splitting (nothing is then allocated).
bool StartRestartSplit(ParallelDecode* parallel);
void EndRestartSplit(ParallelDecode* parallel);
bool StartResyncSplit(ParallelDecode* parallel);
void EndResyncSplit(ParallelDecode* parallel);
