// SPDX-License-Identifier: MIT
// The scan cut at its restart markers. The entropy-coded data is cut into runs of bytes; first
// the marker codes of every run are counted (tasks 0 to n - 1), then each run's intervals are
// decoded (tasks n to 2n - 1): those that begin after a marker code within the run (and for the
// first run the scan's first interval). The counts of the runs before give the number of the
// run's first interval, and so its MCUs' places.
//
// After each interval but the last, the marker that follows is found as the sequential
// decoder's marker search finds it from the interval's last byte; it must be the restart marker
// that the sequential decoder expects there, and the next interval begins behind it. Anything
// else stops the workers at the interval's end, where the sequential decoder then checks the
// marker and reports what it finds.
#include "decoder/parallel/parallel_decode.h"

namespace {

class RestartSplit : public ScanSplit {
 public:
  explicit RestartSplit(const ParallelDecode& parallel)
      : intervals(parallel.mcu_count / parallel.restart_interval +
                  (parallel.mcu_count % parallel.restart_interval != 0)),
        runs(parallel.segments) {}
  // Counting the marker codes of each run, then decoding each run's intervals.
  int TaskCount() const override { return 2 * runs; }
  void RunTask(ParallelDecode* parallel, int task, SegmentWorker* worker) override;

  const uint32_t intervals;
  const int runs;
  std::atomic<bool> counted[MAX_SEGMENTS] = {};
  uint32_t markers[MAX_SEGMENTS] = {};  // the marker codes in each run, once counted
};

RestartSplit* SplitOf(ParallelDecode* parallel) {
  return static_cast<RestartSplit*>(parallel->split.get());
}

uint64_t EndOfRun(const ParallelDecode& parallel, int run) {
  return run + 1 == parallel.segments ? parallel.file_size : SegmentStart(parallel, run + 1);
}

// The byte in front of `offset` as the file holds it (0 at the file's start).
uint8_t ByteBefore(SegmentWorker* worker, uint64_t offset) {
  if (offset == 0) return 0;
  uint8_t byte = 0;
  ReadInputFileAt(worker->source.file, offset - 1, &byte, 1);
  return byte;
}

void CountMarkers(ParallelDecode* parallel, int run, SegmentWorker* worker) {
  RestartSplit* split = SplitOf(parallel);
  ClearSource(&worker->source);
  uint64_t from = SegmentStart(*parallel, run), to = EndOfRun(*parallel, run);
  // The scan's first byte is data whatever stands before it.
  uint8_t before = run == 0 ? 0 : ByteBefore(worker, from);
  uint32_t count = 0;
  uint8_t code;
  for (uint64_t at = FindMarkerInFile(&worker->source, from, to, before, &code); at < to;
       at = FindMarkerInFile(&worker->source, at + 1, to, code, &code)) {
    ++count;
  }
  split->markers[run] = count;
  split->counted[run].store(true, std::memory_order_release);
  split->counted[run].notify_all();
}

void DecodeIntervals(ParallelDecode* parallel, int run, SegmentWorker* worker) {
  RestartSplit* split = SplitOf(parallel);
  uint32_t before_run = 0;  // marker codes in the runs before this one
  for (int r = 0; r <= run; ++r) {
    AwaitFlag(split->counted[r]);
    if (r < run) before_run += split->markers[r];
  }
  const uint32_t interval = parallel->restart_interval;
  uint32_t first = run == 0 ? 0 : before_run + 1;
  uint32_t last = before_run + split->markers[run] + 1;  // one past the run's last interval
  if (first > split->intervals) first = split->intervals;
  if (last > split->intervals) last = split->intervals;
  WorkItem* item = &parallel->items[run];
  item->first_mcu = first * interval;
  uint64_t end_mcu = uint64_t{last} * interval;
  item->mcu_count = static_cast<uint32_t>(
      (end_mcu < parallel->mcu_count ? end_mcu : parallel->mcu_count) - item->first_mcu);
  item->ready.store(true, std::memory_order_release);
  if (first >= last) return;

  ClearSource(&worker->source);
  uint64_t to = EndOfRun(*parallel, run);
  uint64_t start = parallel->data_start;
  uint8_t code = 0;
  if (run > 0) {
    uint64_t from = SegmentStart(*parallel, run);
    start = FindMarkerInFile(&worker->source, from, to, ByteBefore(worker, from), &code) + 1;
  }
  for (uint32_t i = first; i < last; ++i) {
    uint32_t mcu = i * interval;
    uint32_t count = parallel->mcu_count - mcu < interval ? parallel->mcu_count - mcu : interval;
    SegmentPoint point{start * 8, {0, 0, 0, 0}};
    if (DecodeAndStore(parallel, worker, item, mcu, count, true, &point) != RunEnd::DONE) return;
    if (i + 1 == split->intervals) {
      parallel->end = ScanPoint{mcu + count, false, point};
      return;
    }
    // The restart marker behind the interval, which must lie in this run unless the interval
    // is the run's last, and the next interval's start.
    uint64_t at;
    if (!RestartMarkerBehind(&worker->source, parallel->data_start, point.bit, i,
                             parallel->file_size, &at) ||
        (at < to) != (i + 1 < last)) {
      StopAt(parallel, ScanPoint{mcu + count, false, point});
      return;
    }
    start = at + 1;
  }
}

void RestartSplit::RunTask(ParallelDecode* parallel, int task, SegmentWorker* worker) {
  if (task < runs) {
    CountMarkers(parallel, task, worker);
  } else {
    DecodeIntervals(parallel, task - runs, worker);
  }
}

}  // namespace

LocalObject<ScanSplit> MakeRestartSplit(ParallelDecode* parallel) {
  return MakeLocalObject<RestartSplit>(*parallel);
}
