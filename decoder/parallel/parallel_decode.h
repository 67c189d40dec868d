// SPDX-License-Identifier: MIT
// The state of one parallel decode of a scan, shared by its worker threads and the thread that
// called the decoder, and the two ways of cutting a scan into work (ScanSplit): at its restart
// markers (restart_split.cpp) or where the Huffman codes resynchronise (resync_split.cpp).
//
// Why the picture is the sequential decoder's:
//
// - How many bits a Huffman-coded MCU takes depends only on the bits, never on the DC values the
//   differences add up to. So two decodes that stand at the same bit between two MCUs take the
//   same bits from there on, MCU for MCU, whatever their DC predictors; and the predictors of
//   the true decode are those of any decode from a true point plus the differences summed since.
// - Every run that stores MCUs starts at the scan's start, at the start of a restart interval
//   found as the sequential decoder finds it, or at a point that the run before it must arrive
//   at: where it does not, the work behind that point is not used (see below). Guessing where
//   a segment's MCUs begin therefore only ever costs time, never a wrong picture.
// - While a scan decodes, what the workers read of the decode (its frame and image records,
//   the Huffman lookups, the quantisation tables) is not written by anyone; each worker writes
//   its own record, its own items and the picture's rows of its own MCUs, and the decode's
//   shared record only through its atomics and under `failure_mutex`.
// - Anything that the workers do not take ends the parallel decode at a point from which the
//   sequential decoder goes on (mcu_run.h): the earliest such point of all wins, and work beyond
//   it stops or is written over by the sequential decoder.
//
// The work is a list of tasks, taken by the workers one after another in the list's order (a
// listing, a counting and a decoding of a segment, in the resync split, each wait for tasks of
// the kind before). A task waits only for tasks before it in the list, which have all been taken
// by then and are being run: the earliest task not yet finished waits for none that is not, so it
// finishes, and then the next; so the list always runs to its end, on any number of workers.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "decoder/fast/mcu_run.h"
#include "decoder/parallel/row_progress.h"
#include "decoder/parallel/segment_worker.h"
#include "platform/core/local_objects.h"

// Bytes of a worker's buffer of the file.
constexpr size_t WORKER_BUFFER_BYTES = size_t{512} << 10;
// The most segments (or runs of restart intervals) that a scan is cut into.
constexpr int MAX_SEGMENTS = 256;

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

// A way of cutting the scan into tasks.
class ScanSplit {
 public:
  virtual ~ScanSplit() = default;
  virtual int TaskCount() const = 0;
  virtual void RunTask(ParallelDecode* parallel, int task, SegmentWorker* worker) = 0;
};

struct ParallelDecode {
  // The scan, and the picture that the workers write their MCUs into (only its pixels).
  const OutputCursor* output;
  uint64_t data_start;  // the file offset of its first entropy-coded byte
  uint64_t file_size;
  uint32_t mcu_count;
  uint32_t restart_interval;
  McuGrid grid;

  // The work.
  int workers;
  SegmentWorker* worker;  // `workers` of them
  LocalObject<ScanSplit> split;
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

// Writes the MCUs of a work item, one after another from MCU `first`, to their places in the
// picture from the worker's blocks, and counts them done in the item for the progress rows.
class ItemWriter {
 public:
  ItemWriter(ParallelDecode* parallel, SegmentWorker* worker, WorkItem* item, uint32_t first);
  void Write();   // the next MCU
  void Finish();  // counts the last ones done
  uint32_t Written() const { return written_; }

 private:
  ParallelDecode* parallel_;
  SegmentWorker* worker_;
  WorkItem* item_;
  uint32_t done_before_;
  uint32_t written_ = 0;
  uint32_t in_row_;
  int x_, y_;  // the writers' place of the next MCU, stepped as they step it
};

// Decodes the `count` MCUs of the scan from MCU `first` at `start` with the worker's plan,
// storing each in the picture and counting it done in `item`. Returns how it ended, with
// `start` moved to where it ended; a run whose next MCU does not stand, or that stops because
// of an earlier point, notes its point or leaves it.
RunEnd DecodeAndStore(ParallelDecode* parallel, SegmentWorker* worker, WorkItem* item,
                      uint32_t first, uint32_t count, bool fresh, SegmentPoint* start);

// The two splits, each readied with its tasks; empty when the memory cannot be had.
LocalObject<ScanSplit> MakeRestartSplit(ParallelDecode* parallel);
LocalObject<ScanSplit> MakeResyncSplit(ParallelDecode* parallel);
