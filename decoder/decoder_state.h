// SPDX-License-Identifier: MIT
// The decoder's state, its records, and its error reporting.
//
// The rest of the decoder's module-level state, each beside the code that uses it:
//   ErrorFlag, ErrorText                 the error reporting (decoder_state.cpp)
//   huffman_lookups, huffman_pair_lookups, and which are stale
//                                        the fast entropy path's tables (fast/huffman_lookup.cpp)
//   the fast path's switch               UseFastHuffman (fast/fast_scan.cpp)
//   red_part, green_part, blue_part      the colour cube's index parts (output/output_image.cpp)
//   the thread count and forced splits   SetDecodeThreads, ForceParallelDecode (decode_threads.cpp)
//   the instruction sets                 UseAvx2Paths (simd/cpu_features.cpp)
//   constant tables made on first use    multiply_tables.cpp, simd/multiply_arithmetic.cpp, the
//                                        SIMD transforms' constants (simd/transform_simd.inc)
#pragma once

#include <cstdint>

#include "decoder/decoder.h"
#include "platform/core/file.h"
#include "platform/core/progress.h"
#include "platform/core/types.h"

// The luma blocks of one MCU of a layout: the first component's block count.
constexpr int LumaBlockCount(uint8_t layout) {
  return layout == LAYOUT_411 ? 4 : layout == LAYOUT_422 ? 2 : 1;
}

constexpr int INPUT_BUFFER_SIZE = 1000;

struct InputBuffer {
  uint8_t* start;         // first byte of the decoder's 1000-byte block
  uint8_t* cursor;        // next byte to be taken
  uint8_t* end;           // one past the last valid byte
  uint8_t at_eof;         // 1 once a read delivered fewer than 1000 bytes
  uint32_t refills;       // reads so far: tells whether the buffer still holds the same data
  uint64_t start_offset;  // the file offset of `start`
  uint64_t next_read;     // the file offset of the next read
};

// A frame component (T.81 B.2.2).
struct ComponentInfo {
  uint8_t id;              // Ci
  uint8_t h_factor;        // Hi, 0..15
  uint8_t v_factor;        // Vi, 0..15
  uint8_t quant_selector;  // Tqi
  uint8_t block_count;     // 8x8 blocks of this component in one MCU
  uint8_t decode_enabled;  // 0: its blocks are entropy-decoded only
};

// A scan component (T.81 B.2.3).
struct ScanComponent {
  uint8_t id;           // Csj
  uint8_t frame_index;  // index into `components`
  uint8_t dc_selector;  // Tdj: Huffman slot dc_selector
  uint8_t ac_selector;  // Taj: Huffman slot ac_selector + 4
};

// 64 factors in natural order (index = 8 * row + column).
struct QuantTable {
  uint16_t factors[64];
};

// Decoding arrays of one Huffman table, indexed by code length 1 to 16 (entry 0 unused). A code
// is held as its true value, 0 to 65535; -1 marks a length without codes.
struct HuffmanTable {
  const uint8_t* symbols;  // in the order of the DHT segment
  uint16_t symbol_count;
  int32_t max_code[17];
  int32_t min_code[17];
  int32_t first_index[17];
};

constexpr int HUFFMAN_SLOTS = 8;  // DC tables 0..3 in slots 0..3, AC tables 0..3 in slots 4..7
constexpr int QUANT_SLOTS = 4;
constexpr int MAX_COMPONENTS = 4;

// The decoder's state, in five records by lifetime. There is one DecoderState, `decoder`, at
// module level; the decoder handles one file at a time.

// What one call of DecodeJpegFile was given: set when the decode starts, the same until it ends.
struct DecodeCall {
  HWND progress_window;
  uint8_t grey_only;
  const char* path;  // the path given to DecodeJpegFile, for the messages
  InputFile* input_file;
};

// What the headers say: the frame header (ITU T.81 B.2.2), the table segments (B.2.4) and the
// scan header (B.2.3). Written by the segment readers between scans, read-only while a scan
// decodes: this, with ImageGeometry, is all that the parallel decode's workers read of the
// decoder. The tables stay from one decode to the next; a decode redefines what its file defines.
struct FrameState {
  uint16_t image_width, image_height;  // X and Y; halved (rounded up) in half size
  uint8_t sample_precision;            // P, not checked
  uint8_t component_count;             // Nf
  ComponentInfo components[MAX_COMPONENTS];
  uint8_t layout;       // a ColourLayout
  uint8_t grey_output;  // 1: grey output
  uint16_t blocks_across, blocks_down;
  uint32_t mcu_count;
  uint16_t blocks_per_mcu;

  QuantTable quant_tables[QUANT_SLOTS];
  HuffmanTable huffman_tables[HUFFMAN_SLOTS];
  // Tables that the file being decoded has defined so far; a scan may use only these.
  uint8_t quant_defined[QUANT_SLOTS];
  uint8_t huffman_defined[HUFFMAN_SLOTS];
  uint16_t restart_interval;  // Ri, MCUs per interval; 0: no restart markers
  const char* comment_text;   // the last COM segment's text

  uint8_t scan_component_count;  // Ns
  ScanComponent scan_components[MAX_COMPONENTS];
};

// The output image and its geometry, settled by CreateOutputImage after the frame header and
// fixed from then until the decode ends.
struct ImageGeometry {
  uint8_t half_size;  // SizeMode until the image is created, then 0 (full) or non-zero (half)
  HGLOBAL image_handle;
  uint8_t* image_bits;  // bottom-left pixel, while the frame is being decoded
  int32_t row_stride;
  int32_t output_width, output_height;
  int32_t padded_width, padded_height;
};

// Where the sequential decode of a scan stands: the input and the bit reader over it, the DC
// predictors, the current MCU's blocks, the output place of the next MCU and whether the
// picture is done. It changes with every symbol read; the parallel decode's workers keep their
// own, and set this one where the sequential decoder takes over.
struct ScanCursor {
  InputBuffer input_buffer;
  uint64_t data_start;  // the file offset of the scan's first entropy-coded byte
  const HuffmanTable* current_table;
  uint8_t bit_mask;      // mask of the next bit of the current byte; 0: byte used up
  uint8_t fresh_byte;    // 1: the cursor already stands on the interval's first byte
  uint8_t current_byte;  // the entropy-coded byte whose bits are being taken (0 past the end)
  int16_t dc_predictor[MAX_COMPONENTS];
  int16_t* block_buffer;   // blocks_per_mcu blocks of 64 values
  int16_t* current_block;  // next block to be filled
  int32_t out_x, out_y;
  uint8_t picture_done;
};

// The decoder's own memory blocks, kept and reused from one decode to the next.
struct OwnedBlocks {
  HLOCAL input_block;
  HLOCAL block_buffer_block;
  HLOCAL comment_block;
  HLOCAL symbol_blocks[HUFFMAN_SLOTS];
  HLOCAL length_blocks[HUFFMAN_SLOTS];
  HLOCAL code_blocks[HUFFMAN_SLOTS];
};

struct DecoderState {
  DecodeCall call;
  FrameState frame;
  ImageGeometry image;
  ScanCursor scan;
  OwnedBlocks blocks;
};

extern DecoderState decoder;

// 0 while nothing failed in this decode, -1 after any report.
extern int16_t ErrorFlag;

// The start of a decode: the arguments of DecodeJpegFile into the state, no image yet, no table
// defined by this file yet, ErrorFlag 0, no stop asked.
void ResetDecode(HWND window, const char* path, uint8_t grey_only, uint8_t size_mode);

// The reporting routines: each sets ErrorFlag to -1 and replaces ErrorText with its message.
void ReportRstMismatch(uint8_t expected, uint8_t found);
void ReportStrayMarker(uint8_t code);
void ReportNotJpeg();
void ReportCannotOpen();
void ReportUnexpectedEof();
void ReportOutOfMemory();
void ReportFunnyFormat();
void ReportFunnyScanComponent();
// Damaged data for which the eight messages above have no word.
void ReportFunnyTable();
void ReportUndefinedTable();
void ReportNoPicture();
// The program asked the decode to stop (platform/core/progress.h).
void ReportStopped();
// After a call of ProgressPump: the stop the program asked for, if it did.
inline void ReportStopIfAsked() {
  if (DecodeStopRequested()) ReportStopped();
}
