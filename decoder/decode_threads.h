// SPDX-License-Identifier: MIT
// How many threads decode one picture. One thread is the sequential decoder; more let the scan's
// restart intervals, or the segments found where the Huffman codes resynchronise, be decoded by
// worker threads, with the same bytes and messages.
//
// The count is, in this order of precedence: what SetDecodeThreads was given (the command line's
// --threads), the environment variable KESTRIX_THREADS, or the machine's online cores, at most
// DEFAULT_THREADS_MAX. A picture too small to gain from more threads is decoded on one.
#pragma once

#include <cstdint>

#include "decoder/decoder.h"

constexpr int DEFAULT_THREADS_MAX = 16;
constexpr int DECODE_THREADS_MAX = 64;

// SetDecodeThreads, DecodeThreads and ParseThreadCount are in decoder.h.

// Test hook: with `segment_bytes` above 0, every scan goes the parallel way whatever its size,
// in segments of about that many bytes of entropy-coded data (restart intervals in runs of about
// that size), so that small inputs split too. 0 turns the hook off.
void ForceParallelDecode(uint32_t segment_bytes);
uint32_t ForcedSegmentBytes();
