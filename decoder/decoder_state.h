// SPDX-License-Identifier: MIT
// The decoder's records, and its error reporting. Every decode has its own record, Decode, made
// by DecodeJpegFile and freed when it returns: the decoder's procedures take it as their first
// argument, as libjpeg's take their cinfo, so that several decodes may run at once on several
// threads. Nothing of a decode is kept at module level; what is (the thread count, the test
// hooks, the constant tables made on first use) is the program's setting or a table of constants:
//   the thread count and forced splits   SetDecodeThreads, ForceParallelDecode (decode_threads.cpp)
//   the fast path's switch               UseFastHuffman (fast/fast_scan.cpp)
//   the instruction sets                 UseAvx2Paths (simd/cpu_features.cpp)
//   constant tables made on first use    multiply_tables.cpp, simd/multiply_arithmetic.cpp, the
//                                        SIMD transforms' constants (simd/transform_simd.inc)
#pragma once

#include <cstdint>
#include <string>

#include "decoder/decoder.h"
#include "decoder/fast/lookup_entries.h"
#include "output/output_cursor.h"
#include "platform/core/file.h"
#include "platform/core/progress.h"
#include "platform/core/types.h"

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

// The decoder's state, in records by lifetime, all in one Decode.

// What one call of DecodeJpegFile was given: set when the decode starts, the same until it ends.
struct DecodeCall {
  Progress* progress;  // told of the work done after each MCU row; may stop the decode; or null
  uint8_t grey_only;
  const char* path;  // the path given to DecodeJpegFile, for the messages
  InputFile* input_file;
  bool stopped;  // the stop was reported: no later message stands for it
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

// The output image, made by CreateOutputImage after the frame header and fixed from then until
// the decode ends; its geometry, what the writers write through and where the next MCU goes are
// in the decode's OutputCursor (`output`).
struct ImageGeometry {
  uint8_t half_size;  // SizeMode until the image is created, then 0 (full) or non-zero (half)
  HGLOBAL image_handle;
};

// Where the sequential decode of a scan stands: the input and the bit reader over it, the DC
// predictors and the current MCU's blocks (the output place of the next MCU and whether the
// picture is done are the OutputCursor's). It changes with every symbol read; the parallel
// decode's workers keep their own, and set this one where the sequential decoder takes over.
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

// One decode: made when DecodeJpegFile starts, freed when it returns.
struct Decode {
  DecodeCall call;
  FrameState frame;
  ImageGeometry image;
  OutputCursor output;
  ScanCursor scan;
  OwnedBlocks blocks;
  HuffmanLookups lookups;  // the fast path's tables of the Huffman slots
  int16_t ErrorFlag;       // 0 while nothing failed in this decode, -1 after any report
  std::string ErrorText;   // the latest message, whole
};

// DecodeJpegFile into a record that the caller owns, whose state afterwards shows where the
// decode ended (the writers' place, the input cursor) to the tests and the fuzz targets. On
// failure the message is the record's ErrorText. The record's blocks are freed before it returns.
HGLOBAL DecodeInto(Decode& decoder, const char* path, uint8_t grey_only, uint8_t size_mode,
                   Progress* progress, DecodedPicture* picture = nullptr);

// The start of a decode: the arguments of DecodeJpegFile into the record, no image yet, no table
// defined by this file yet, ErrorFlag 0, every lookup stale.
void ResetDecode(Decode& decoder, const char* path, uint8_t grey_only, uint8_t size_mode,
                 Progress* progress);

// The reporting routines: each sets ErrorFlag to -1 and replaces ErrorText with its message.
void ReportRstMismatch(Decode& decoder, uint8_t expected, uint8_t found);
void ReportStrayMarker(Decode& decoder, uint8_t code);
void ReportNotJpeg(Decode& decoder);
void ReportCannotOpen(Decode& decoder);
void ReportUnexpectedEof(Decode& decoder);
void ReportOutOfMemory(Decode& decoder);
void ReportFunnyFormat(Decode& decoder);
void ReportFunnyScanComponent(Decode& decoder);
// Damaged data for which the eight messages above have no word.
void ReportFunnyTable(Decode& decoder);
void ReportUndefinedTable(Decode& decoder);
void ReportNoPicture(Decode& decoder);
// The decode's progress asked it to stop (platform/core/progress.h).
void ReportStopped(Decode& decoder);
// After a writer: true, with the stop reported, when the progress asked the decode to stop.
inline bool ReportStopIfAsked(Decode& decoder) {
  if (decoder.output.stopped == 0) return false;
  ReportStopped(decoder);
  return true;
}
