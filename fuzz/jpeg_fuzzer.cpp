// SPDX-License-Identifier: MIT
// The libFuzzer targets of the JPEG paths, one for each check of fuzz/decode_check.h, which the
// build names: decoder_fuzzer (CheckKestrixDecoder: Kestrix's decoder, with its fast and its
// bit-by-bit entropy reader), parallel_fuzzer (CheckParallelDecoder: the parallel decode against
// the sequential one) and truecolour_fuzzer (CheckTrueColour: true colour through libjpeg-turbo,
// the turns and the EXIF readers). Each input is decoded as a file through the platform's memory
// files.
//
// With KESTRIX_FUZZ_INLINE=1 in the environment, the pieces that a decode shares among threads
// run one after another on the fuzzer's thread, so that what an input covers never depends on
// how threads interleave: the same seed and runs then give the same run (scripts/fuzz.sh's
// fixed-seed runs).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/decode_check.h"
#include "fuzz/fault_report.h"
#include "platform/core/fan_out.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* inline_runs = std::getenv("KESTRIX_FUZZ_INLINE");
  RunFanOutsInline(inline_runs != nullptr && std::strcmp(inline_runs, "1") == 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string fault = FUZZ_CHECK(data, size);
  if (!fault.empty()) ReportFuzzFault(FUZZ_TARGET, fault, data, size);
  return 0;
}
