#include "decoder/scan.h"

#include "decoder/block.h"
#include "decoder/decoder_state.h"
#include "decoder/fast/huffman_fast.h"
#include "decoder/fast/huffman_lookup.h"
#include "decoder/headers.h"
#include "decoder/input_buffer.h"
#include "decoder/markers.h"
#include "decoder/parallel/parallel_scan.h"
#include "output/writers.h"

namespace {

// Checks that the marker before restart interval i + 1 is RSTm with m = i mod 8.
int ExpectRestartMarker(uint32_t i) {
  uint8_t code = NextMarker();
  if (code == 0) return -1;  // the input ended; the end-of-file message stands
  uint8_t expected = RestartMarker(i);
  if (code != expected) {
    ReportRstMismatch(expected, code);
    return -1;
  }
  return 0;
}

// The MCUs of one interval through the fast reader, which stays open from the first to the
// last; nothing between them looks at the bit reader.
int DecodeMcuRunFast(uint32_t count, McuWriter* writer) {
  FastReader reader;
  OpenFastReader(&reader);
  for (uint32_t n = 0; n < count; ++n) {
    DecodeMcuFast(&reader);
    if (ErrorFlag) {
      CloseFastReader(&reader);
      return -1;  // a failure inside the MCU: it is not written
    }
    writer(decoder.call.progress_window, decoder.image.image_bits, decoder.scan.block_buffer);
    if (decoder.scan.picture_done) break;
  }
  CloseFastReader(&reader);
  return 0;
}

}  // namespace

void ResetInterval() {
  decoder.scan.bit_mask = 0;
  decoder.scan.fresh_byte = 1;
  for (int c = 0; c < decoder.frame.component_count; ++c) decoder.scan.dc_predictor[c] = 0;
}

void DecodeMcu() {
  decoder.scan.current_block = decoder.scan.block_buffer;
  for (int s = 0; s < decoder.frame.scan_component_count; ++s) {
    int c = decoder.frame.scan_components[s].frame_index;
    for (int b = 0; b < decoder.frame.components[c].block_count; ++b) DecodeBlock(c, s);
  }
}

int DecodeMcuRun(uint32_t count) {
  ResetInterval();
  return DecodeMcus(count);
}

int DecodeMcus(uint32_t count) {
  McuWriter* writer = SelectMcuWriter(decoder.frame.layout, decoder.image.half_size != 0);
  if (FastHuffmanInUse()) return DecodeMcuRunFast(count, writer);
  for (uint32_t n = 0; n < count; ++n) {
    DecodeMcu();
    if (ErrorFlag) return -1;  // a failure inside the MCU: it is not written
    writer(decoder.call.progress_window, decoder.image.image_bits, decoder.scan.block_buffer);
    if (decoder.scan.picture_done) break;
  }
  return 0;
}

int DecodeScan() {
  if (ReadScanHeader() != 0) return -1;
  for (int s = 0; s < decoder.frame.scan_component_count; ++s) {
    UpdateHuffmanLookup(decoder.frame.scan_components[s].dc_selector);
    UpdateHuffmanLookup(decoder.frame.scan_components[s].ac_selector + 4);
  }
  int result;
  if (DecodeScanInParallel(&result)) return result;
  return DecodeScanFrom(0, true);
}

int DecodeScanFrom(uint32_t mcu, bool fresh) {
  const uint32_t interval = decoder.frame.restart_interval;
  if (interval == 0)
    return fresh ? DecodeMcuRun(decoder.frame.mcu_count)
                 : DecodeMcus(decoder.frame.mcu_count - mcu);
  // Full intervals, then the rest in a shorter one; before every interval but the first, its
  // restart marker RSTm with m = (i - 1) mod 8.
  uint32_t full = decoder.frame.mcu_count / interval;
  uint32_t intervals = full + (decoder.frame.mcu_count % interval != 0 ? 1 : 0);
  uint32_t done = mcu % interval;  // MCUs of interval i already done
  for (uint32_t i = mcu / interval; i < intervals; ++i, done = 0, fresh = false) {
    uint32_t count = i < full ? interval : decoder.frame.mcu_count % interval;
    if (done == 0) {
      if (i > 0 && !fresh && ExpectRestartMarker(i - 1) != 0) return -1;
      if (DecodeMcuRun(count) != 0) return -1;
    } else if (DecodeMcus(count - done) != 0) {
      return -1;
    }
    if (decoder.scan.picture_done) return 0;  // no further markers are checked
  }
  return 0;
}
