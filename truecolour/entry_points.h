// SPDX-License-Identifier: MIT
// Where each row of MCUs begins in the entropy-coded data of a sequential Huffman scan without
// restart markers, and the data from such a row on written as the data of a stream of its own.
//
// The data's codes are decoded (no coefficients are kept) in pieces on several threads. The first
// piece starts where the scan does; every other starts at a guessed bit, as if an MCU began there,
// and goes wrong until its codes fall in step with the true ones, as Huffman codes soon do. The
// pieces are then joined in order: the true decode, arrived in a piece, goes on MCU by MCU until
// it stands at a bit where the piece's own decode also began an MCU. From there the two take the
// same bits alike, whatever came before (how many bits an MCU takes never depends on its DC
// values), so the piece's MCUs are true, and its DC predictors are the true ones plus the
// differences it has summed since. A piece that never falls in step is decoded by the joining.
//
// The 1.1 parallel decode falls into step the same way (decoder/parallel/resync_split.cpp), with
// the 1.1 decoder's tables and rules, which accept tables and codes that the library refuses;
// these pieces decode with the library's tables, so that they fail where the library would.
//
// A stream that starts at a row starts from zero DC predictors: there the first difference of
// each component is written again, with the scan's own table, as the difference from zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "truecolour/library.h"

// A Huffman table for decoding (a lookup of the codes of up to 9 bits, and the longer ones by
// their length) and for writing codes again.
struct CodeTable {
  uint16_t fast[512];  // length << 8 | symbol for the 9 bits ahead, or 0 for a longer code
  int32_t max_code[18];
  int32_t value_offset[18];
  uint8_t values[256];
  uint16_t code[256];  // each symbol's code, and its length (0: the table has none)
  uint8_t length[256];
};

// The blocks of one MCU of the scan, each with its component and tables.
struct ScanShape {
  int blocks = 0;
  int components = 0;
  uint8_t component[10];
  const CodeTable* dc[10];
  const CodeTable* ac[10];
};

// Where a row of MCUs begins: its bit in the data, and the DC predictors before it.
struct RowEntry {
  uint64_t bit = 0;
  int64_t dc[4] = {};
};

struct ScanEntries {
  std::vector<uint8_t> data;  // the scan's data without its stuffed zero bytes, then 8 zeros
  uint64_t bits = 0;          // the bits of data, the 8 zeros left out
  std::vector<CodeTable> tables;
  ScanShape shape;
  std::vector<RowEntry> rows;  // one for each row of MCUs
};

// Takes the scan's data that begins at `data` (the file's bytes after the scan header, up to the
// file's end) into `entries`, its stuffed zero bytes out. False where it does not end in an
// end-of-image marker.
bool TakeScanData(const uint8_t* data, size_t size, ScanEntries* entries);

// Finds the row entries of the data taken, for a picture of `columns` x `rows` MCUs, on up to
// `threads` threads. False where the method does not serve: tables that `library` (read to the
// scan's header) does not hold, a code of no table, a run past a block's end, fewer MCUs than
// the picture has, or bytes after the last one's. The caller then decodes another way, which
// meets whatever is wrong as the library meets it.
bool FindScanEntries(const jpeg_decompress_struct& library, uint32_t columns, uint32_t rows,
                     int threads, ScanEntries* entries);

// The memory that finding and using the entry points takes beside the picture, at most, for a
// file of `file_bytes` bytes with `mcus` MCUs.
uint64_t EntryPointsMemory(uint64_t file_bytes, uint64_t mcus);

// Whether a stream can start at the row: every first DC difference there can be written from
// zero with its table (a table made for the file alone may lack a size it needs).
bool RowStartWritable(const ScanEntries& entries, uint32_t row);

// Bits written but not yet a whole byte.
struct HeldBits {
  uint64_t buffer = 0;
  int count = 0;
};

// The stuffed data of rows [first, end) of MCUs from zero predictors, padded with one bits to a
// whole byte at its end: made a part at a time, as a stripe's decompressor reads it.
class RowsData {
 public:
  // False where a table cannot write a first difference.
  bool Start(const ScanEntries& entries, uint32_t first, uint32_t end);
  // Appends about `bytes` bytes more of the data to `out`; false once all of it has been given.
  bool More(size_t bytes, std::vector<uint8_t>* out);

 private:
  const ScanEntries* entries_ = nullptr;
  uint64_t bit_ = 0, stop_ = 0;  // the data's bits still to be given
  std::vector<uint8_t> first_;   // the first MCU, written again, until it is given
  HeldBits held_;
  bool done_ = true;
};
