// SPDX-License-Identifier: MIT
// The scan without restart markers, cut where the Huffman codes resynchronise. The data is cut
// into segments of bytes. Three kinds of task, in this order:
//
// - Listing (segments 1 to n - 1): from the segment's first bit, as if an MCU began there, the
//   MCUs are decoded without their coefficients, and the points before the first SYNC_ENTRIES
//   of them are listed with the DC differences summed from there. A decoder started at an
//   arbitrary bit soon falls onto the true MCU boundaries; once it stands on one, every later
//   point it lists is a true one.
// - Counting (segments 0 to n - 2): from the segment's last point listed (the scan's start for
//   the first), true by the time it is needed, the MCUs are decoded, their coefficients kept in
//   the segment's coefficient store, until the decode stands on a point that the next segment
//   listed: there the two decodes meet, and that point is the next segment's true start. Where
//   it passes every point of the next segment's list, it goes on to the list after, and the
//   segment in between is merged into this one. The MCUs counted and the DC differences summed
//   then give, segment after segment, each true start's MCU number and DC predictors. Where
//   the store is full the counting goes on without coefficients.
// - Decoding (segments 0 to n - 1): from its true start, each segment's MCUs are written to the
//   picture up to the next true start, where the decode must arrive: decoded from the true start
//   to the last point listed, then read back from the store with the DC corrected by the true
//   predictors there, then decoded again for whatever the store did not hold.
//
// So each symbol is Huffman-decoded about once: but for the first MCUs of each segment, which
// the listing decodes and the decoding decodes again, and what did not fit in the stores.
//
// A listing never waits; a counting waits only for listings; a decoding only for countings.
#include <algorithm>

#include "decoder/parallel/coefficient_store.h"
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
  // What the counting kept: the coefficients of the MCUs from the point where it began (the
  // last point listed), and the point after the last of them.
  CoefficientStore store{};
  SegmentPoint store_end{};
  // The chain: the segment's true start where it has one, known once `resolved` is past the
  // segment, the entry of its list where that start is (0 for segment 0), and the next segment
  // with a true start (-1: none).
  ScanPoint start{0, false, {}};
  uint32_t start_entry = 0;
  bool has_start = false;
  int next_true = -1;
};

// The coefficient stores of all segments: this much in all, for the largest plans, and for each
// segment's store a share, when that holds more than a few MCUs.
constexpr size_t STORE_BYTES = size_t{4} << 20;
constexpr size_t STORE_BYTES_PER_WORKER = size_t{256} << 10;

class ResyncSplit : public ScanSplit {
 public:
  // The listings of segments 1 to n - 1, the countings of 0 to n - 2, the decodings of 0 to n - 1.
  int TaskCount() const override { return 3 * segments - 2; }
  void RunTask(ParallelDecode* parallel, int task, SegmentWorker* worker) override;

  int segments = 0;
  LocalObjects<SegmentSync> sync;
  LocalObjects<unsigned char> store_bytes;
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
  // True while the decode has not met a list: it goes on.
  auto goes_on = [&](const SegmentPoint& before, uint32_t n) {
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
  };
  // With the coefficients kept while the store holds them; each MCU's bits are noted once the
  // point after it is known.
  CoefficientStore& store = sync.store;
  const size_t most = MostStoredMcuBytes(worker->keep_plan);
  bool met = false, unnoted = false;
  uint64_t last_bit = point.bit;
  RunMcus<true>(
      &worker->source, &point, worker->keep_plan, UINT32_MAX,
      [&](const SegmentPoint& before, uint32_t n) {
        if (unnoted) NoteStoredMcuBits(&store, static_cast<uint32_t>(before.bit - last_bit));
        unnoted = false;
        last_bit = before.bit;
        met = !goes_on(before, n);
        return !met && store.capacity - store.used >= most;
      },
      [&](uint32_t) {
        unnoted = StoreMcu(&store, worker->keep_plan, point.dc_predictor);
        return unnoted;
      });
  if (unnoted) NoteStoredMcuBits(&store, static_cast<uint32_t>(point.bit - last_bit));
  sync.store_end = point;
  if (met) return;
  const uint32_t stored = store.mcus;
  Skim(worker, &point, UINT32_MAX,
       [&](const SegmentPoint& before, uint32_t n) { return goes_on(before, stored + n); });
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
    split->sync[met].start_entry = sync.met_entry;
    SetSegment(parallel, split, segment, start, met);
    split->chain = met;
    split->chain_entry = sync.met_entry;
  }
}

// The MCUs that the counting kept, from MCU `first` of the scan, written with the DC corrected by
// `dc_offset`: no more than `count`, and none once the workers stop before them. Moves `point`
// on past them, and returns how many were written.
uint32_t WriteStoredMcus(ParallelDecode* parallel, SegmentWorker* worker, WorkItem* item,
                         const CoefficientStore& store, uint32_t first, uint32_t count,
                         const int16_t dc_offset[MAX_COMPONENTS], SegmentPoint* point) {
  ItemWriter writer(parallel, worker, item, first);
  size_t at = 0;
  uint32_t n = 0;
  for (; n < count && n < store.mcus && !StoppedBefore(*parallel, first + n, false); ++n) {
    StoredMcu mcu = ReplayMcu(store, &at, worker->plan, dc_offset);
    writer.Write();
    point->bit += mcu.bits;
    for (int c = 0; c < MAX_COMPONENTS; ++c)
      point->dc_predictor[c] = PredictDc(mcu.dc_predictor[c], dc_offset[c]);
  }
  writer.Finish();
  return n;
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
  const ScanPoint start = sync.start;
  const uint32_t total = item->mcu_count;
  ClearSource(&worker->source);
  SegmentPoint point = start.at;
  uint32_t done = 0;
  // Decoded from the true start to the point where the counting began (the last listed).
  const bool counted = segment + 1 < parallel->segments;
  SegmentPoint kept_from{parallel->data_start * 8, {0, 0, 0, 0}};
  if (counted && segment > 0) {
    kept_from = sync.entries[sync.entry_count - 1];
    uint32_t listed = std::min(total, sync.entry_count - 1 - sync.start_entry);
    if (DecodeAndStore(parallel, worker, item, start.mcu, listed, start.fresh, &point) !=
        RunEnd::DONE)
      return;
    done = listed;
  }
  // Read back from the store, where the decode stands where the counting began.
  if (counted && done < total && point.bit == kept_from.bit) {
    int16_t dc_offset[MAX_COMPONENTS];
    for (int c = 0; c < MAX_COMPONENTS; ++c)
      dc_offset[c] = static_cast<int16_t>(point.dc_predictor[c] - kept_from.dc_predictor[c]);
    done += WriteStoredMcus(parallel, worker, item, sync.store, start.mcu + done, total - done,
                            dc_offset, &point);
  }
  // Decoded again for the rest.
  if (DecodeAndStore(parallel, worker, item, start.mcu + done, total - done,
                     start.fresh && done == 0, &point) != RunEnd::DONE)
    return;
  ScanPoint end{start.mcu + total, false, point};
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
  // The stores, where a share holds more than a few of the largest MCUs; else none, and each
  // segment's MCUs are decoded again once its start is known. In all no more than the whole
  // picture's MCUs could take (and a few for each segment), so that a small picture asks for
  // little; a store that cannot be had leaves the decode without one.
  const size_t segments = static_cast<size_t>(parallel->segments);
  const size_t most = MostStoredMcuBytes(parallel->worker[0].keep_plan);
  size_t total = STORE_BYTES + STORE_BYTES_PER_WORKER * static_cast<size_t>(parallel->workers);
  total = std::min<size_t>(total, (size_t{parallel->mcu_count} + 4 * segments) * most);
  size_t share = total / segments;
  if (segments > 1 && share >= 4 * most) split->store_bytes = MakeLocalBytes(share * segments);
  if (split->store_bytes != nullptr) {
    for (size_t i = 0; i < segments; ++i)
      split->sync[i].store = CoefficientStore{split->store_bytes.get() + share * i, share, 0, 0, 0};
  }
  split->sync[0].start = ScanPoint{0, true, SegmentPoint{parallel->data_start * 8, {0, 0, 0, 0}}};
  // A picture of one segment has no listing or counting: its one segment runs to the end.
  if (parallel->segments == 1) ExtendChain(parallel, split.get());
  return split;
}
