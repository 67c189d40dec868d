// SPDX-License-Identifier: MIT
#include "decoder/fast/fast_scan.h"

#include "decoder/decoder_state.h"
#include "decoder/fast/mcu_run.h"
#include "decoder/input_buffer.h"
#include "platform/core/file.h"

namespace {

bool fast_huffman = true;

// The buffer: as large as the scan's data (and the byte before it), up to this many bytes.
constexpr size_t FAST_BUFFER_BYTES = size_t{512} << 10;

// The MCUs from `point` to the end of its interval (or of the scan), decoded and written.
// Returns how the run ended; `point` moves to where it ended.
RunEnd RunToIntervalEnd(Decode& decoder, FastScan* scan, ScanPoint* point) {
  const uint32_t interval = decoder.frame.restart_interval;
  uint32_t left = decoder.frame.mcu_count - point->mcu;
  if (interval != 0 && interval - point->mcu % interval < left)
    left = interval - point->mcu % interval;
  if (point->fresh)
    for (int16_t& predictor : point->at.dc_predictor) predictor = 0;  // as ResetInterval does
  uint32_t done = 0;
  RunEnd end = RunMcus<false>(
      &scan->source, &point->at, scan->plan, left,
      [](const SegmentPoint&, uint32_t) { return true; },
      [&decoder, scan, &done](uint32_t) {
        scan->writer(&decoder.output, decoder.scan.block_buffer);
        ++done;
        return decoder.output.stopped == 0 && decoder.output.picture_done == 0;
      });
  point->mcu += done;
  if (done > 0) point->fresh = false;
  return end;
}

// From the end of interval i to the start of the next, behind its restart marker.
bool PassRestartMarker(Decode& decoder, FastScan* scan, ScanPoint* point, uint32_t i) {
  uint64_t at;
  if (!RestartMarkerBehind(&scan->source, decoder.scan.data_start, point->at.bit, i,
                           InputFileSize(decoder.call.input_file), &at))
    return false;
  *point = ScanPoint{point->mcu, true, {(at + 1) * 8, {0, 0, 0, 0}}};
  return true;
}

}  // namespace

bool StartFastScan(Decode& decoder, FastScan* scan) {
  if (!fast_huffman) return false;
  uint64_t data_start = decoder.scan.data_start;
  uint64_t file_size = InputFileSize(decoder.call.input_file);
  uint8_t byte;
  if (data_start >= file_size ||
      ReadInputFileAt(decoder.call.input_file, data_start, &byte, 1) != 1)
    return false;
  uint64_t data_bytes = file_size - data_start + 2;
  size_t capacity =
      data_bytes < FAST_BUFFER_BYTES ? static_cast<size_t>(data_bytes) : FAST_BUFFER_BYTES;
  scan->buffer = MakeLocalBytes(capacity + SOURCE_SLACK);
  if (scan->buffer == nullptr) return false;
  scan->source = MakeSourceBuffer(decoder.call.input_file, scan->buffer.get(), capacity);
  PlanMcu(decoder, &scan->plan, decoder.scan.block_buffer, scan->scratch);
  scan->writer = SelectMcuWriter(decoder.frame.layout, decoder.image.half_size != 0);
  return true;
}

int RunFastScan(Decode& decoder, FastScan* scan, uint32_t* mcu, bool* fresh) {
  const uint32_t interval = decoder.frame.restart_interval;
  ScanPoint point = PointOfDecoder(decoder, *mcu, *fresh);
  RunEnd end = RunEnd::DONE;
  while (point.mcu < decoder.frame.mcu_count) {
    bool interval_ended = interval != 0 && point.mcu > 0 && point.mcu % interval == 0;
    if (interval_ended && !point.fresh &&
        !PassRestartMarker(decoder, scan, &point, point.mcu / interval - 1)) {
      end = RunEnd::NOT_TAKEN;
      break;
    }
    end = RunToIntervalEnd(decoder, scan, &point);
    if (end != RunEnd::DONE) break;
  }
  *mcu = point.mcu;
  *fresh = point.fresh;
  if (ReportStopIfAsked(decoder)) return -1;
  if (PlaceDecoderAt(decoder, point) != 0) {
    ReportUnexpectedEof(decoder);  // the file no longer holds what the fast path read
    return -1;
  }
  // The scan is done at its last MCU, or where a writer ended the picture (RunEnd::STOPPED).
  return end == RunEnd::NOT_TAKEN ? 0 : 1;
}

void UseFastHuffman(bool use) {
  fast_huffman = use;
}

bool FastHuffmanInUse() {
  return fast_huffman;
}
