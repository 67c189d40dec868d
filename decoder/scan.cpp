// SPDX-License-Identifier: MIT
#include "decoder/scan.h"

#include "decoder/block.h"
#include "decoder/decoder_state.h"
#include "decoder/fast/fast_scan.h"
#include "decoder/fast/huffman_lookup.h"
#include "decoder/headers.h"
#include "decoder/input_buffer.h"
#include "decoder/markers.h"
#include "decoder/parallel/parallel_scan.h"
#include "output/writers.h"

namespace {

// Checks that the marker before restart interval i + 1 is RSTm with m = i mod 8.
int ExpectRestartMarker(Decode& decoder, uint32_t i) {
  uint8_t code = NextMarker(decoder);
  if (code == 0) return -1;  // the input ended; the end-of-file message stands
  uint8_t expected = RestartMarker(i);
  if (code != expected) {
    ReportRstMismatch(decoder, expected, code);
    return -1;
  }
  return 0;
}

// One step of the 1.1 scan driver from where `*mcu` MCUs are done: at the start of an interval
// its restart marker RSTm with m = (i - 1) mod 8 (but before the first, or where `*fresh` says
// it is taken) and ResetInterval, then one MCU through the bit-by-bit reader, written. Returns 1
// to go on, 0 when the scan is done, -1 on failure.
int SequentialStep(Decode& decoder, uint32_t* mcu, bool* fresh, McuWriter* writer) {
  const uint32_t interval = decoder.frame.restart_interval;
  if (*mcu >= decoder.frame.mcu_count) return 0;
  if (interval != 0 && *mcu % interval == 0) {
    if (*mcu > 0 && !*fresh && ExpectRestartMarker(decoder, *mcu / interval - 1) != 0) return -1;
    *fresh = true;
  }
  if (*fresh) {
    ResetInterval(decoder);
    *fresh = false;
  }
  DecodeMcu(decoder);
  if (decoder.ErrorFlag) return -1;  // a failure inside the MCU: it is not written
  writer(&decoder.output, decoder.scan.block_buffer);
  if (ReportStopIfAsked(decoder)) return -1;
  ++*mcu;
  return decoder.output.picture_done ? 0 : 1;  // no further markers are checked
}

}  // namespace

void UpdateScanLookups(Decode& decoder) {
  for (int s = 0; s < decoder.frame.scan_component_count; ++s) {
    UpdateHuffmanLookup(decoder, decoder.frame.scan_components[s].dc_selector);
    UpdateHuffmanLookup(decoder, decoder.frame.scan_components[s].ac_selector + 4);
  }
}

void ResetInterval(Decode& decoder) {
  decoder.scan.bit_mask = 0;
  decoder.scan.fresh_byte = 1;
  for (int c = 0; c < decoder.frame.component_count; ++c) decoder.scan.dc_predictor[c] = 0;
}

void DecodeMcu(Decode& decoder) {
  decoder.scan.current_block = decoder.scan.block_buffer;
  for (int s = 0; s < decoder.frame.scan_component_count; ++s) {
    int c = decoder.frame.scan_components[s].frame_index;
    for (int b = 0; b < decoder.frame.components[c].block_count; ++b) DecodeBlock(decoder, c, s);
  }
}

int DecodeScan(Decode& decoder) {
  if (ReadScanHeader(decoder) != 0) return -1;
  decoder.scan.data_start = InputOffset(decoder, decoder.scan.input_buffer.cursor);
  UpdateScanLookups(decoder);
  int result;
  if (DecodeScanInParallel(decoder, &result)) return result;
  return DecodeScanFrom(decoder, 0, true);
}

int DecodeScanFrom(Decode& decoder, uint32_t mcu, bool fresh) {
  if (mcu >= decoder.frame.mcu_count) return 0;
  McuWriter* writer = SelectMcuWriter(decoder.frame.layout, decoder.image.half_size != 0);
  FastScan fast;
  bool use_fast = StartFastScan(decoder, &fast);
  for (;;) {
    // As far as the fast path goes; the 1.1 decoder then takes one step its own way.
    if (use_fast) {
      int ran = RunFastScan(decoder, &fast, &mcu, &fresh);
      if (ran != 0) return ran < 0 ? -1 : 0;
    }
    int step = SequentialStep(decoder, &mcu, &fresh, writer);
    if (step <= 0) return step;
  }
}
