// SPDX-License-Identifier: MIT
// The libFuzzer targets of the JPEG paths, one for each check of fuzz/decode_check.h, which the
// build names: decoder_fuzzer (CheckKestrixDecoder: Kestrix's decoder, with its fast and its
// bit-by-bit entropy reader), parallel_fuzzer (CheckParallelDecoder: the parallel decode against
// the sequential one) and truecolour_fuzzer (CheckTrueColour: true colour through libjpeg-turbo,
// the turns and the EXIF readers). Each input is decoded as a file through the platform's memory
// files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/decode_check.h"
#include "platform/core/progress.h"

void ProgressPump(HWND, int, int) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string fault = FUZZ_CHECK(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "%s: %s\n", FUZZ_TARGET, fault.c_str());
    std::abort();
  }
  return 0;
}
