// The scan without restart markers, cut where the Huffman codes resynchronise. The data is cut
// into segments of bytes. Three kinds of task, in this order:
//
// - Listing (segments 1 to n - 1): from the segment's first bit, as if an MCU began there, the
//   MCUs are decoded without their coefficients, and the points before the first SYNC_ENTRIES
//   of them are listed with the DC differences summed from there. A decoder started at an
//   arbitrary bit soon falls onto the true MCU boundaries; once it stands on one, every later
//   point it lists is a true one.
// - Counting (segments 0 to n - 2): from the segment's true start (the scan's start for the
//   first; for the others the last point listed, true by the time it is needed), the MCUs are
//   decoded without their coefficients until the decode stands on a point that the next
//   segment listed: there the two decodes meet, and that point is the next segment's true
//   start. Where it passes every point of the next segment's list, it goes on to the list
//   after, and the segment in between is merged into this one. The MCUs counted and the DC
//   differences summed then give, segment after segment, each true start's MCU number and DC
//   predictors.
// - Decoding (segments 0 to n - 1): from its true start, each segment's MCUs are decoded and
//   stored, up to the next true start, where the decode must arrive.
//
// A listing never waits; a counting waits only for listings; a decoding only for countings.
#include "decoder/parallel/parallel_decode.h"

namespace {

// Points listed per segment: more than a decoder started anywhere took to synchronise on the
// benchmark's pictures (at most 34 MCUs); and at least, where the next segment starts sooner,
// as many as most took (at most 12 MCUs for 99 % of the starts).
constexpr uint32_t SYNC_ENTRIES = 64;
constexpr uint32_t SYNC_ENTRIES_MIN = 12;

struct SegmentSync {
  // The listing: the point before MCU i of the decode from the segment's first bit, with the DC
  // differences summed from there.
  SegmentPoint entries[SYNC_ENTRIES];
  uint32_t entry_count;
  std::atomic<bool> listed;
  // The counting: the segment whose list the decode met (-1: none, the decode went to the end
  // of what the window takes), at which entry, after how many MCUs counted from the
  // segment's own listing (its first bit), and with what DC sums.
  int met_segment;
  uint32_t met_entry;
  uint32_t met_mcus;
  int16_t met_dc[MAX_COMPONENTS];
  std::atomic<bool> counted;
  // The chain: the segment's true start where it has one, known once `resolved` is past the
  // segment, and the next segment with a true start (-1: none).
  ScanPoint start{0, false, {}};
  bool has_start = false;
  int next_true = -1;
};

class ResyncSplit : public ScanSplit {
 public:
  // The listings of segments 1 to n - 1, the countings of 0 to n - 2, the decodings of 0 to n - 1.
  int TaskCount() const override { return 3 * segments - 2; }
  void RunTask(ParallelDecode* parallel, int task, SegmentWorker* worker) override;

  int segments = 0;
  LocalObjects<SegmentSync> sync;
  std::atomic<int> resolved{0};  // the segments before this one have their chain known

  // The chain of true starts, extended under `chain_mutex` as countings finish.
  std::mutex chain_mutex;
  int chain = 0;             // the segment whose true start is the last one known (-1: all known)
  uint32_t chain_entry = 0;  // the entry of its list where that start is (0 for segment 0)
};

ResyncSplit* SplitOf(ParallelDecode* parallel) {
  return static_cast<ResyncSplit*>(parallel->split.get());
}

// MCUs decoded only for the bits they take.
template <typename Before>
void Skim(SegmentWorker* worker, SegmentPoint* point, uint32_t count, Before&& before) {
  RunMcus<true>(&worker->source, point, worker->skim_plan, count, before,
                [](uint32_t) { return true; });
}

void ListSegment(ParallelDecode* parallel, int segment, SegmentWorker* worker) {
  SegmentSync& sync = SplitOf(parallel)->sync[segment];
  ClearSource(&worker->source);
  SegmentPoint point{SegmentStart(*parallel, segment) * 8, {0, 0, 0, 0}};
  // The list ends at the next segment's start, which lists its own points from there (a segment
  // smaller than the decodes take to synchronise is then merged into the one before), but not
  // before SYNC_ENTRIES_MIN points, so that small segments too have true points in their lists.
  uint64_t next_start =
      segment + 1 < parallel->segments ? SegmentStart(*parallel, segment + 1) * 8 : UINT64_MAX;
  sync.entry_count = 0;
  Skim(worker, &point, SYNC_ENTRIES, [&sync, next_start](const SegmentPoint& before, uint32_t n) {
    sync.entries[n] = before;
    sync.entry_count = n + 1;
    return n + 1 < SYNC_ENTRIES_MIN || before.bit < next_start;
  });
  sync.listed.store(true, std::memory_order_release);
  sync.listed.notify_all();
}

void CountSegment(ParallelDecode* parallel, int segment, SegmentWorker* worker) {
  ResyncSplit* split = SplitOf(parallel);
  SegmentSync& sync = split->sync[segment];
  ClearSource(&worker->source);
  // From the last point listed (the scan's start for the first segment), with the MCUs and
  // the DC sums counted from the segment's first bit.
  SegmentPoint point{parallel->data_start * 8, {0, 0, 0, 0}};
  uint32_t counted = 0;
  if (segment > 0) {
    AwaitFlag(sync.listed);
    counted = sync.entry_count - 1;
    point = sync.entries[counted];
  }
  sync.met_segment = -1;
  int target = segment + 1;
  uint32_t entry = 0;
  Skim(worker, &point, UINT32_MAX, [&](const SegmentPoint& before, uint32_t n) {
    while (target < parallel->segments) {
      SegmentSync& next = split->sync[target];
      AwaitFlag(next.listed);
      while (entry < next.entry_count && next.entries[entry].bit < before.bit) ++entry;
      if (entry == next.entry_count) {
        // Past every point of that list: that segment merges into this one.
        ++target;
        entry = 0;
        continue;
      }
      if (next.entries[entry].bit != before.bit) return true;
      sync.met_segment = target;
      sync.met_entry = entry;
      sync.met_mcus = counted + n;
      for (int c = 0; c < MAX_COMPONENTS; ++c) sync.met_dc[c] = before.dc_predictor[c];
      return false;
    }
    return false;  // no list left: the segment runs to the scan's end
  });
}

// Segment `segment`, whose true start is known, runs to segment `next` (-1: to the scan's end),
// whose true start is known too; the segments in between have none.
void SetSegment(ParallelDecode* parallel, ResyncSplit* split, int segment, const ScanPoint& point,
                int next) {
  int last = next < 0 ? parallel->segments : next;
  uint32_t end_mcu = next < 0 ? parallel->mcu_count : split->sync[next].start.mcu;
  split->sync[segment].has_start = true;
  split->sync[segment].next_true = next;
  for (int s = segment; s < last; ++s) {
    WorkItem& item = parallel->items[s];
    item.first_mcu = s == segment ? point.mcu : end_mcu;
    item.mcu_count = s == segment ? end_mcu - point.mcu : 0;
    item.ready.store(true, std::memory_order_release);
  }
  split->resolved.store(last, std::memory_order_release);
  split->resolved.notify_all();
}

// Extends the chain of true starts as far as the countings allow.
void ExtendChain(ParallelDecode* parallel, ResyncSplit* split) {
  std::lock_guard<std::mutex> lock(split->chain_mutex);
  while (split->chain >= 0) {
    int segment = split->chain;
    const SegmentSync& sync = split->sync[segment];
    const ScanPoint& start = sync.start;
    if (segment + 1 < parallel->segments && !sync.counted.load(std::memory_order_acquire)) return;
    int met = segment + 1 < parallel->segments ? sync.met_segment : -1;
    ScanPoint next{0, false, {}};
    if (met >= 0) {
      // The MCUs and DC sums from the segment's true start to the point met.
      const SegmentPoint& from =
          segment == 0 ? SegmentPoint{0, {0, 0, 0, 0}} : sync.entries[split->chain_entry];
      uint32_t from_mcus = segment == 0 ? 0 : split->chain_entry;
      next.mcu = start.mcu + (sync.met_mcus - from_mcus);
      next.at.bit = split->sync[met].entries[sync.met_entry].bit;
      for (int c = 0; c < MAX_COMPONENTS; ++c) {
        next.at.dc_predictor[c] = static_cast<int16_t>(start.at.dc_predictor[c] +
                                                       (sync.met_dc[c] - from.dc_predictor[c]));
      }
      if (next.mcu >= parallel->mcu_count) met = -1;  // the scan ends within this segment
    }
    if (met < 0) {
      SetSegment(parallel, split, segment, start, -1);
      split->chain = -1;
      return;
    }
    split->sync[met].start = next;
    SetSegment(parallel, split, segment, start, met);
    split->chain = met;
    split->chain_entry = sync.met_entry;
  }
}

void DecodeSegment(ParallelDecode* parallel, int segment, SegmentWorker* worker) {
  ResyncSplit* split = SplitOf(parallel);
  for (int known = split->resolved.load(std::memory_order_acquire); known <= segment;
       known = split->resolved.load(std::memory_order_acquire)) {
    split->resolved.wait(known, std::memory_order_acquire);
  }
  const SegmentSync& sync = split->sync[segment];
  if (!sync.has_start) return;
  WorkItem* item = &parallel->items[segment];
  ScanPoint start = sync.start;
  ClearSource(&worker->source);
  SegmentPoint point = start.at;
  if (DecodeAndStore(parallel, worker, item, start.mcu, item->mcu_count, start.fresh, &point) !=
      RunEnd::DONE) {
    return;
  }
  ScanPoint end{start.mcu + item->mcu_count, false, point};
  int next = sync.next_true;
  if (next < 0) {
    parallel->end = end;
  } else if (split->sync[next].start.at.bit != point.bit) {
    StopAt(parallel, end);  // the decode did not arrive where the next segment starts
  }
}

void ResyncSplit::RunTask(ParallelDecode* parallel, int task, SegmentWorker* worker) {
  int n = segments;
  if (task < n - 1) {
    ListSegment(parallel, task + 1, worker);
  } else if (task < 2 * (n - 1)) {
    int segment = task - (n - 1);
    CountSegment(parallel, segment, worker);
    sync[segment].counted.store(true, std::memory_order_release);
    ExtendChain(parallel, this);
  } else {
    DecodeSegment(parallel, task - 2 * (n - 1), worker);
  }
}

}  // namespace

LocalObject<ScanSplit> MakeResyncSplit(ParallelDecode* parallel) {
  LocalObject<ResyncSplit> split = MakeLocalObject<ResyncSplit>();
  if (split == nullptr) return nullptr;
  split->segments = parallel->segments;
  split->sync = MakeLocalObjects<SegmentSync>(static_cast<size_t>(parallel->segments));
  if (split->sync == nullptr) return nullptr;
  split->sync[0].start = ScanPoint{0, true, SegmentPoint{parallel->data_start * 8, {0, 0, 0, 0}}};
  // A picture of one segment has no listing or counting: its one segment runs to the end.
  if (parallel->segments == 1) ExtendChain(parallel, split.get());
  return split;
}
