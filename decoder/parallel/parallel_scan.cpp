// SPDX-License-Identifier: MIT
#include "decoder/parallel/parallel_scan.h"

#include <chrono>

#include "decoder/decode_threads.h"
#include "decoder/decoder_state.h"
#include "decoder/fast/fast_scan.h"
#include "decoder/input_buffer.h"
#include "decoder/parallel/parallel_decode.h"
#include "decoder/parallel/scan_end.h"
#include "decoder/scan.h"
#include "output/writers.h"
#include "platform/core/fan_out.h"
#include "platform/core/local_objects.h"

namespace {

// Below this much entropy-coded data the threads cost more than they give.
constexpr uint64_t PARALLEL_MIN_BYTES = 192 << 10;
// Runs of restart intervals, or segments, for each worker: enough that the work evens out and
// the rows from the top are done early.
constexpr int SEGMENTS_PER_WORKER = 4;
// The smallest segment, unless the test hook asks for smaller ones.
constexpr uint64_t MIN_SEGMENT_BYTES = 32 << 10;

// How often the calling thread serves the window while no MCU row completes.
constexpr auto SERVE_INTERVAL = std::chrono::milliseconds(10);

// The MCU rows that the writers step through from `start_y` until they end the picture.
uint32_t McuRows(int start_y, int height) {
  uint32_t rows = 1;
  for (int y = start_y - height; !PictureEndsAt(y, height); y -= height) ++rows;
  return rows;
}

// The blocks of one MCU of the scan, as the scan lists them.
int ScanBlocks(const Decode& decoder) {
  int blocks = 0;
  for (int s = 0; s < decoder.frame.scan_component_count; ++s) {
    blocks += decoder.frame.components[decoder.frame.scan_components[s].frame_index].block_count;
  }
  return blocks;
}

McuGrid GridOfPicture(const Decode& decoder) {
  McuGrid grid;
  grid.mcu_width = McuWidth(decoder.frame.layout, decoder.image.half_size != 0);
  grid.mcu_height = McuHeight(decoder.frame.layout, decoder.image.half_size != 0);
  grid.mcus_per_row =
      static_cast<uint32_t>((decoder.output.padded_width + grid.mcu_width - 1) / grid.mcu_width);
  grid.start_y = decoder.output.out_y;
  grid.rows = McuRows(grid.start_y, grid.mcu_height);
  return grid;
}

// True when the scan is one that the workers can decode as the sequential decoder would: its
// first MCU at the picture's top left, its MCUs exactly the picture's grid, every block of the
// MCU from the scan (so that no MCU depends on the one before), the fast reader in use.
bool ScanSuitsWorkers(const Decode& decoder, const McuGrid& grid) {
  return FastHuffmanInUse() && decoder.output.picture_done == 0 &&
         decoder.output.image_bits != nullptr && decoder.output.out_x == 0 &&
         ScanBlocks(decoder) == decoder.frame.blocks_per_mcu &&
         ScanBlocks(decoder) <= MAX_PLANNED_BLOCKS &&
         uint64_t{grid.mcus_per_row} * grid.rows == decoder.frame.mcu_count;
}

// The memory of one parallel decode: its record, its workers and their buffers. The record goes
// first, while the workers it points to are still there. Each worker's buffer is a block of its
// own, below the size that is mapped in huge pages, so that only the pages it reads into count.
struct ParallelMemory {
  LocalObjects<SegmentWorker> workers;
  LocalObjects<LocalObjects<unsigned char>> buffers;
  LocalObject<ParallelDecode> record;
};

// The record and the workers, or false when the memory cannot be had.
bool MakeParallel(Decode& decoder, ParallelMemory* memory, int workers, size_t buffer_bytes) {
  const size_t count = static_cast<size_t>(workers);
  memory->workers = MakeLocalObjects<SegmentWorker>(count);
  memory->buffers = MakeLocalObjects<LocalObjects<unsigned char>>(count);
  memory->record = MakeLocalObject<ParallelDecode>();
  if (memory->workers == nullptr || memory->buffers == nullptr || memory->record == nullptr)
    return false;
  for (size_t i = 0; i < count; ++i) {
    memory->buffers[i] = MakeLocalBytes(buffer_bytes + SOURCE_SLACK);
    if (memory->buffers[i] == nullptr) return false;
  }
  ParallelDecode* parallel = memory->record.get();
  parallel->workers = workers;
  parallel->worker = memory->workers.get();
  for (size_t i = 0; i < count; ++i) {
    StartSegmentWorker(decoder, &parallel->worker[i], decoder.call.input_file,
                       memory->buffers[i].get(), buffer_bytes);
  }
  return true;
}

// How many segments (or runs of restart intervals) the scan's data is cut into: pieces of at
// least MIN_SEGMENT_BYTES (or of the hook's size), a few for each worker, at most MAX_SEGMENTS.
int CutScan(uint64_t data_bytes, int workers, uint32_t forced) {
  uint64_t smallest = forced != 0 ? forced : MIN_SEGMENT_BYTES;
  uint64_t segments = data_bytes / smallest;
  uint64_t wanted = uint64_t{static_cast<unsigned>(workers)} * SEGMENTS_PER_WORKER;
  if (forced == 0 && segments > wanted) segments = wanted;
  if (segments > MAX_SEGMENTS) segments = MAX_SEGMENTS;
  return segments < 1 ? 1 : static_cast<int>(segments);
}

void RunWorker(ParallelDecode* parallel, int index) {
  for (;;) {
    int task = parallel->next_task.fetch_add(1);
    if (task >= parallel->split->TaskCount()) return;
    parallel->split->RunTask(parallel, task, &parallel->worker[index]);
  }
}

// Puts the sequential decoder where the point stands, with the writers' place of its MCU.
int PlaceSequentialDecoder(Decode& decoder, const ParallelDecode& parallel,
                           const ScanPoint& point) {
  if (PlaceDecoderAt(decoder, point) != 0) return -1;
  McuPlace(parallel, point.mcu, &decoder.output.out_x, &decoder.output.out_y);
  decoder.output.picture_done = point.mcu >= decoder.frame.mcu_count ? 1 : 0;
  return 0;
}

// Runs the workers over the tasks while this thread reports the rows they finish from the top.
// Returns the point where the sequential decoder takes over, or the scan's end.
ScanPoint RunParallel(Decode& decoder, ParallelDecode* parallel) {
  const McuGrid& grid = parallel->grid;
  RowReport report = StartRowReport(decoder.call.progress, grid.start_y, grid.mcu_height,
                                    decoder.output.output_height, grid.mcus_per_row, grid.rows);
  FanOutFollowed(
      static_cast<size_t>(parallel->workers), parallel->workers,
      [parallel](size_t index) { RunWorker(parallel, static_cast<int>(index)); }, SERVE_INTERVAL,
      [&decoder, parallel, &report] {
        ReportRows(&report, McusDoneFromTop(&report, parallel->items, parallel->segments), true);
        // Asked to stop: no worker goes on beyond the scan's first MCU.
        if (StopAsked(decoder.call.progress))
          StopAt(parallel,
                 ScanPoint{0, true, SegmentPoint{parallel->data_start * 8, {0, 0, 0, 0}}});
      });
  ReportRows(&report, McusDoneFromTop(&report, parallel->items, parallel->segments), false);
  if (parallel->failure_key.load() != UINT64_MAX) return parallel->failure;
  return parallel->end;
}

}  // namespace

void McuPlace(const ParallelDecode& parallel, uint32_t mcu, int* x, int* y) {
  const McuGrid& grid = parallel.grid;
  *x = static_cast<int>(mcu % grid.mcus_per_row) * grid.mcu_width;
  *y = grid.start_y - static_cast<int>(mcu / grid.mcus_per_row) * grid.mcu_height;
}

void StopAt(ParallelDecode* parallel, const ScanPoint& point) {
  std::lock_guard<std::mutex> lock(parallel->failure_mutex);
  uint64_t key = PointKey(point.mcu, point.fresh);
  if (key >= parallel->failure_key.load()) return;
  parallel->failure = point;
  parallel->failure_key.store(key);
}

ItemWriter::ItemWriter(ParallelDecode* parallel, SegmentWorker* worker, WorkItem* item,
                       uint32_t first)
    : parallel_(parallel),
      worker_(worker),
      item_(item),
      done_before_(item->done.load(std::memory_order_relaxed)),
      in_row_(first % parallel->grid.mcus_per_row) {
  McuPlace(*parallel, first, &x_, &y_);
}

void ItemWriter::Write() {
  worker_->store(*parallel_->output, worker_->blocks, x_, y_);
  ++written_;
  x_ += parallel_->grid.mcu_width;
  if (++in_row_ < parallel_->grid.mcus_per_row) return;
  // A row done: the MCUs are counted, and the calling thread may report it.
  in_row_ = 0;
  x_ = 0;
  y_ -= parallel_->grid.mcu_height;
  item_->done.store(done_before_ + written_, std::memory_order_release);
  WakeFollower();
}

void ItemWriter::Finish() {
  item_->done.store(done_before_ + written_, std::memory_order_release);
}

RunEnd DecodeAndStore(ParallelDecode* parallel, SegmentWorker* worker, WorkItem* item,
                      uint32_t first, uint32_t count, bool fresh, SegmentPoint* start) {
  ItemWriter writer(parallel, worker, item, first);
  RunEnd end = RunMcus<false>(
      &worker->source, start, worker->plan, count,
      [parallel, first, fresh](const SegmentPoint&, uint32_t n) {
        return !StoppedBefore(*parallel, first + n, fresh && n == 0);
      },
      [&writer](uint32_t) {
        writer.Write();
        return true;
      });
  writer.Finish();
  uint32_t decoded = writer.Written();
  if (end == RunEnd::NOT_TAKEN) {
    StopAt(parallel, ScanPoint{first + decoded, fresh && decoded == 0, *start});
  }
  return end;
}

bool DecodeScanInParallel(Decode& decoder, int* result) {
  uint32_t forced = ForcedSegmentBytes();
  int workers = DecodeThreads();
  if (workers < 2) {
    if (forced == 0) return false;
    workers = 2;
  }
  uint64_t data_start = decoder.scan.data_start;
  uint64_t file_size = InputFileSize(decoder.call.input_file);
  if (file_size <= data_start || (forced == 0 && file_size - data_start < PARALLEL_MIN_BYTES))
    return false;
  // The segments cover the scan's data alone, never what follows the picture.
  uint64_t data_end = ScanDataEnd(decoder.call.input_file, data_start, file_size, workers);
  uint64_t data_bytes = data_end - data_start;
  if (forced == 0 && data_bytes < PARALLEL_MIN_BYTES) return false;
  McuGrid grid = GridOfPicture(decoder);
  if (!ScanSuitsWorkers(decoder, grid)) return false;
  // No more workers than segments: a worker more would have nothing to do.
  int segments = CutScan(data_bytes, workers, forced);
  if (workers > segments) workers = segments;

  ParallelMemory memory;
  // Workers' buffers as large as the data (and the byte before it), up to their size.
  size_t buffer_bytes = data_bytes + 2 < WORKER_BUFFER_BYTES ? static_cast<size_t>(data_bytes) + 2
                                                             : WORKER_BUFFER_BYTES;
  if (!MakeParallel(decoder, &memory, workers, buffer_bytes))
    return false;  // the sequential decoder needs less
  ParallelDecode* parallel = memory.record.get();
  parallel->output = &decoder.output;
  parallel->data_start = data_start;
  parallel->file_size = file_size;
  parallel->mcu_count = decoder.frame.mcu_count;
  parallel->restart_interval = decoder.frame.restart_interval;
  parallel->grid = grid;
  parallel->segments = segments;
  parallel->segment_bytes = (data_bytes + segments - 1) / static_cast<uint64_t>(segments);
  // Should the split never reach the scan's end, the sequential decoder starts it afresh.
  parallel->end = ScanPoint{0, true, SegmentPoint{data_start * 8, {0, 0, 0, 0}}};
  parallel->split =
      decoder.frame.restart_interval != 0 ? MakeRestartSplit(parallel) : MakeResyncSplit(parallel);
  if (parallel->split == nullptr) return false;
  ScanPoint point = RunParallel(decoder, parallel);
  if (StopAsked(decoder.call.progress)) {
    ReportStopped(decoder);
    *result = -1;
    return true;
  }
  if (PlaceSequentialDecoder(decoder, *parallel, point) != 0) {
    ReportUnexpectedEof(decoder);  // the file no longer holds what the workers read
    *result = -1;
    return true;
  }
  memory = ParallelMemory();
  // From the point on, the sequential decoder; at the scan's end it has nothing left to do.
  *result = DecodeScanFrom(decoder, point.mcu, point.fresh);
  return true;
}
