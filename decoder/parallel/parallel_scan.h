// SPDX-License-Identifier: MIT
// One scan decoded by worker threads, with the bytes and the messages of the sequential decoder:
// the workers decode runs of restart intervals, or segments that start where the Huffman codes
// resynchronise, each into its own rows of the picture, while the calling thread reports the
// rows done from the top through the decode's progress. Wherever the workers do not take the data,
// the sequential decoder goes on from the earliest point where they stopped.
#pragma once

struct Decode;

// Decodes the current scan, whose header has been read, on several threads where the thread
// count, the scan and the picture's size make that worth it. True when it did: `*result` is
// then what DecodeScan returns, and the decoder stands where the sequential decoder would after
// the scan. False when it did nothing: the scan is then the sequential decoder's.
bool DecodeScanInParallel(Decode& decoder, int* result);
