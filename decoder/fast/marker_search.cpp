// SPDX-License-Identifier: MIT
#include "decoder/fast/marker_search.h"

#include <cstring>

size_t FindMarkerCode(const uint8_t* bytes, size_t from, size_t n, uint8_t before) {
  if (from >= n) return n;
  if (IsMarkerCode(from == 0 ? before : bytes[from - 1], bytes[from])) return from;
  // Every later marker code follows a 0xFF at or after bytes[from].
  size_t i = from;
  while (i + 1 < n) {
    const auto* ff = static_cast<const uint8_t*>(std::memchr(bytes + i, 0xFF, n - 1 - i));
    if (ff == nullptr) return n;
    i = static_cast<size_t>(ff - bytes);
    if (IsMarkerCode(0xFF, bytes[i + 1])) return i + 1;
    ++i;
  }
  return n;
}
