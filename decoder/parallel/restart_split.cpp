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
#include <new>

#include "decoder/markers.h"
#include "decoder/parallel/marker_search.h"
#include "decoder/parallel/parallel_decode.h"
#include "platform/core/memory.h"

namespace {

struct RestartSplit {
  uint32_t intervals;
  std::atomic<bool> counted[MAX_SEGMENTS];
  uint32_t markers[MAX_SEGMENTS];  // the marker codes in each run, once counted
};

RestartSplit* SplitOf(ParallelDecode* parallel) {
  return static_cast<RestartSplit*>(parallel->split);
}

uint64_t EndOfRun(const ParallelDecode& parallel, int run) {
  return run + 1 == parallel.segments ? parallel.file_size : SegmentStart(parallel, run + 1);
}

// The next marker code of the file from `from` on (before `to`), with `before` the byte in
// front of `from`, read through the worker's buffer. Returns its offset, or `to` when there is
// none; `*code` is the marker's code.
uint64_t FindMarkerInFile(SegmentWorker* worker, uint64_t from, uint64_t to, uint8_t before,
                          uint8_t* code) {
  SourceBuffer& source = worker->source;
  while (from < to) {
    if (!SourceHolds(source, from, 1)) MoveSourceTo(&source, from);
    if (from >= source.base + source.length) return to;  // the file ended
    size_t at = static_cast<size_t>(from - source.base);
    uint64_t held_end = source.base + source.length;
    size_t n = static_cast<size_t>((to < held_end ? to : held_end) - source.base);
    size_t found = FindMarkerCode(source.bytes, at, n, at == 0 ? before : source.bytes[at - 1]);
    if (found < n) {
      *code = source.bytes[found];
      return source.base + found;
    }
    before = source.bytes[n - 1];
    from = source.base + n;
  }
  return to;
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
  for (uint64_t at = FindMarkerInFile(worker, from, to, before, &code); at < to;
       at = FindMarkerInFile(worker, at + 1, to, code, &code)) {
    ++count;
  }
  split->markers[run] = count;
  split->counted[run].store(true, std::memory_order_release);
  split->counted[run].notify_all();
}

// The marker behind an interval that ended at `end` (the next bit): found from the interval's
// last byte on, as it stands in the worker's buffer. False where the sequential decoder's
// search would not find it as the workers see it: a 0xFF written over a stuffed 00 right before
// a byte that it would then take as a marker code.
bool FindMarkerBehind(SegmentWorker* worker, uint64_t end, uint64_t to, uint64_t* at,
                      uint8_t* code) {
  uint64_t last = (end - 1) >> 3;
  const SourceBuffer& source = worker->source;
  uint8_t last_byte = source.bytes[last - source.base];
  if (last_byte == 0xFF) {
    // The data byte of a stuffed pair: the search would take it for a 0xFF of the file.
    uint8_t next = 0;
    if (ReadInputFileAt(source.file, last + 1, &next, 1) == 1 && IsMarkerCode(0xFF, next)) {
      return false;
    }
  }
  *at = FindMarkerInFile(worker, last + 1, to, last_byte, code);
  return true;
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
    start = FindMarkerInFile(worker, from, to, ByteBefore(worker, from), &code) + 1;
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
    // The restart marker behind the interval: RSTm with m = i mod 8, not the file's last byte
    // (the search would then report the end of the file), and the next interval's start.
    uint64_t at;
    bool found = FindMarkerBehind(worker, point.bit, parallel->file_size, &at, &code);
    bool in_run = at < to;
    if (!found || at + 1 >= parallel->file_size || code != RestartMarker(i) ||
        in_run != (i + 1 < last)) {
      StopAt(parallel, ScanPoint{mcu + count, false, point});
      return;
    }
    start = at + 1;
  }
}

void RunRestartTask(ParallelDecode* parallel, int task, SegmentWorker* worker) {
  if (task < parallel->segments) {
    CountMarkers(parallel, task, worker);
  } else {
    DecodeIntervals(parallel, task - parallel->segments, worker);
  }
}

}  // namespace

bool StartRestartSplit(ParallelDecode* parallel) {
  HLOCAL block = LocalAlloc(LMEM_FIXED, sizeof(RestartSplit));
  if (block == nullptr) return false;
  auto* split = new (LocalLock(block)) RestartSplit();
  parallel->split_block = block;
  uint32_t interval = parallel->restart_interval;
  split->intervals = parallel->mcu_count / interval + (parallel->mcu_count % interval != 0);
  parallel->split = split;
  parallel->task_count = 2 * parallel->segments;
  parallel->run_task = RunRestartTask;
  return true;
}

void EndRestartSplit(ParallelDecode* parallel) {
  SplitOf(parallel)->~RestartSplit();
  LocalFree(parallel->split_block);
  parallel->split = nullptr;
  parallel->split_block = nullptr;
}
