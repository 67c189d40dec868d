// libFuzzer target: each input is decoded as a file through the platform's memory files, in
// colour and in grey, at full and at half size, with Kestrix's decoder and in true colour through
// libjpeg-turbo, and every decode must give either a picture with the header that its frame asks
// for, or a message. The input is also read as an APP1 segment's EXIF data.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/decode_check.h"
#include "platform/core/progress.h"

void ProgressPump(HWND, int, int) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string fault = CheckAllOptions(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "decode_fuzzer: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
