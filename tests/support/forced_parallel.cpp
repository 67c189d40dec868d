// SPDX-License-Identifier: MIT
// Linked into a test program, makes every decode of that program go the parallel way when the
// environment asks for it: KESTRIX_TEST_PARALLEL=THREADS:BYTES[:baseline] decodes on THREADS
// threads ("all": the decoder's default), every scan cut into segments of about BYTES bytes
// (restart intervals into runs of about that size), so that small files split too; with
// ":baseline", on the baseline x86-64 paths. One variable, so that a test's environment is one
// entry.
#include <cstdlib>
#include <cstring>
#include <string>

#include "decoder/decode_threads.h"

namespace {

const bool forced = [] {
  const char* value = std::getenv("KESTRIX_TEST_PARALLEL");
  if (value == nullptr) return false;
  std::string text = value;
  size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  std::string threads = text.substr(0, colon);
  if (threads != "all") SetDecodeThreads(ParseThreadCount(threads.c_str()));
  ForceParallelDecode(static_cast<uint32_t>(std::strtoul(text.c_str() + colon + 1, nullptr, 10)));
  // The processor's paths are settled at the first decode, after this.
  if (text.find(":baseline") != std::string::npos) setenv("KESTRIX_BASELINE", "1", 1);
  return true;
}();

}  // namespace
