// SPDX-License-Identifier: MIT
#include "decoder/decoder_state.h"
#include "decoder/headers.h"
#include "decoder/input_buffer.h"

namespace {

// Index of the first frame component with this identifier, or -1.
int FindFrameComponent(Decode& decoder, uint8_t id) {
  for (int c = 0; c < decoder.frame.component_count; ++c) {
    if (decoder.frame.components[c].id == id) return c;
  }
  return -1;
}

// The checks that keep a scan inside the decoder's tables: selectors within the four tables,
// tables that this file has defined, and no more blocks than the block buffer holds.
int CheckScanTables(Decode& decoder) {
  int blocks = 0;
  for (int s = 0; s < decoder.frame.scan_component_count; ++s) {
    const ScanComponent& scan = decoder.frame.scan_components[s];
    if (scan.dc_selector >= 4 || scan.ac_selector >= 4) {
      ReportFunnyTable(decoder);
      return -1;
    }
    const ComponentInfo& component = decoder.frame.components[scan.frame_index];
    if (!decoder.frame.huffman_defined[scan.dc_selector] ||
        !decoder.frame.huffman_defined[scan.ac_selector + 4] ||
        !decoder.frame.quant_defined[component.quant_selector]) {
      ReportUndefinedTable(decoder);
      return -1;
    }
    blocks += component.block_count;
  }
  if (blocks > decoder.frame.blocks_per_mcu) {
    ReportFunnyScanComponent(decoder);
    return -1;
  }
  return 0;
}

}  // namespace

int ReadScanHeader(Decode& decoder) {
  ReadWord(decoder);  // length: the reader takes exactly its fields
  decoder.frame.scan_component_count = ReadByte(decoder);
  if (decoder.ErrorFlag) return -1;
  // A scan names one to four components; anything else has no place in the tables.
  if (decoder.frame.scan_component_count == 0 ||
      decoder.frame.scan_component_count > MAX_COMPONENTS) {
    ReportFunnyScanComponent(decoder);
    return -1;
  }
  for (int s = 0; s < decoder.frame.scan_component_count; ++s) {
    ScanComponent& scan = decoder.frame.scan_components[s];
    scan.id = ReadByte(decoder);
    int frame_index = FindFrameComponent(decoder, scan.id);
    if (frame_index < 0) {
      // An identifier read past the end of the file is none: the end-of-file message stands.
      if (!decoder.ErrorFlag) ReportFunnyScanComponent(decoder);
      return -1;
    }
    scan.frame_index = static_cast<uint8_t>(frame_index);
    ReadNibbles(decoder, &scan.dc_selector, &scan.ac_selector);
  }
  // Spectral selection and successive approximation: a baseline scan covers 0 to 63 anyway.
  uint8_t unused_upper, unused_lower;
  ReadByte(decoder);
  ReadByte(decoder);
  ReadNibbles(decoder, &unused_upper, &unused_lower);
  if (decoder.ErrorFlag) return -1;
  return CheckScanTables(decoder);
}
