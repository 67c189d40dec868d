// SPDX-License-Identifier: MIT
// Where a scan's entropy-coded data can end at the latest: at the first marker after its start
// that is neither a stuffed pair, nor a fill byte, nor a restart marker. Neither decoder reads a
// bit of the scan beyond it, so the parallel decode cuts only the bytes before it into segments,
// and bytes after the picture (a trailer, a video, a second picture) are no one's work.
#pragma once

#include <cstdint>

struct InputFile;

// The offset just past that marker's code in the file's bytes [data_start, file_size), or
// file_size when there is none; searched at memory speed on up to `threads` threads, pieces in
// the file's order, none after the first that finds one.
uint64_t ScanDataEnd(const InputFile* file, uint64_t data_start, uint64_t file_size, int threads);
