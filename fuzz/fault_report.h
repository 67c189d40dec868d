// SPDX-License-Identifier: MIT
// How a fuzz target reports a find: the check that failed and the whole input as base64, on one
// line each, then an abort (which the fuzzer takes as the find). So a find can be kept as a
// fixture from the log alone, whatever the size of the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] inline void ReportFuzzFault(const char* target, const std::string& fault,
                                         const uint8_t* data, size_t size) {
  static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < size; i += 3) {
    uint32_t group = uint32_t{data[i]} << 16;
    if (i + 1 < size) group |= uint32_t{data[i + 1]} << 8;
    if (i + 2 < size) group |= data[i + 2];
    for (size_t k = 0; k < 4; ++k)
      text += k <= size - i ? ALPHABET[(group >> (18 - 6 * k)) & 63] : '=';
  }
  std::fprintf(stderr, "%s: %s\n%s: the input, %zu bytes, base64: %s\n", target, fault.c_str(),
               target, size, text.c_str());
  std::abort();
}
