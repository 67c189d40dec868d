// SPDX-License-Identifier: MIT
// The library's output rows written into a picture's block: the rows of a whole decode, or of a
// stripe of one, in the block's own layout; CMYK (inverted, as Adobe writes it) turned into the
// block's colours or grey on the way.
#pragma once

#include "platform/core/bitmap.h"
#include "truecolour/library.h"

// Where a decompressor's rows go: output row r is the picture's row r + shift (from the top);
// rows before `keep` are read into a scratch row and dropped, and reading stops at `end`.
struct RowTarget {
  BITMAPINFOHEADER* header;
  bool grey;  // the picture is grey (a CMYK file's rows are turned into grey)
  JDIMENSION keep, end;
  long shift;
};

// Scratch rows for a decompressor's reading, in its image pool: one of its output row's width
// for dropped rows, and one of CMYK for a CMYK file.
struct RowScratch {
  JSAMPARRAY dropped = nullptr;
  JSAMPARRAY cmyk = nullptr;
};
RowScratch MakeRowScratch(j_decompress_ptr library);

// Reads the library's next rows, at most 16 (one for CMYK), into the target; false once the
// library has given every row up to the target's end.
bool ReadSomeRows(j_decompress_ptr library, const RowTarget& target, const RowScratch& scratch);
