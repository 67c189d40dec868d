// SPDX-License-Identifier: MIT
// Where the marker search (NextMarker) stops in entropy-coded data, found over whole runs of
// bytes at once: the parallel decode finds the restart markers of a scan this way, and where
// an interval's data must end. A byte is a marker code when it is neither 0x00 nor 0xFF and the
// byte before it is 0xFF; NextMarker started on any byte c returns the first marker code after
// c, with c taken as it stands in the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

inline bool IsMarkerCode(uint8_t before, uint8_t byte) {
  return before == 0xFF && byte != 0x00 && byte != 0xFF;
}

// The index of the first marker code among bytes[from] to bytes[n - 1], or n when there is none;
// `before` is the byte in front of bytes[0].
size_t FindMarkerCode(const uint8_t* bytes, size_t from, size_t n, uint8_t before);
