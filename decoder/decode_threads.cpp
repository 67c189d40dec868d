// SPDX-License-Identifier: MIT
#include "decoder/decode_threads.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace {

int chosen_threads = 0;
uint32_t forced_segment_bytes = 0;

int DefaultThreads() {
  int threads = ParseThreadCount(std::getenv("KESTRIX_THREADS"));
  if (threads > 0) return threads;
  // The online processors; 0 when the library cannot tell.
  auto cores = static_cast<int>(std::thread::hardware_concurrency());
  if (cores < 1) return 1;
  return cores < DEFAULT_THREADS_MAX ? cores : DEFAULT_THREADS_MAX;
}

}  // namespace

void SetDecodeThreads(int threads) {
  chosen_threads = threads;
}

int DecodeThreads() {
  if (chosen_threads > 0) return chosen_threads;
  static const int default_threads = DefaultThreads();
  return default_threads;
}

int ParseThreadCount(const char* text) {
  if (text == nullptr || *text < '0' || *text > '9') return 0;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 1 || value > DECODE_THREADS_MAX) return 0;
  return static_cast<int>(value);
}

void ForceParallelDecode(uint32_t segment_bytes) {
  forced_segment_bytes = segment_bytes;
}

uint32_t ForcedSegmentBytes() {
  return forced_segment_bytes;
}
