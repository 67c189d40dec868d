// SPDX-License-Identifier: MIT
#include "photo/segments.h"

#include "decoder/markers.h"

// Steps from marker to marker by each segment's stated length, collecting positions only and
// copying no contents.
HeaderWalk WalkHeader(const uint8_t* bytes, size_t size) {
  HeaderWalk walk;
  if (size < 2 || bytes[0] != 0xFF || bytes[1] != SOI_MARKER) return walk;
  size_t at = 2;
  while (at + 4 <= size) {
    if (bytes[at] != 0xFF) return walk;
    uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // a fill byte
      ++at;
      continue;
    }
    if (marker == EOI_MARKER) return walk;
    size_t length = BigEndian16(&bytes[at + 2]);
    // The length counts its own two bytes, hence the minimum of 2. The loop's condition keeps the
    // subtraction from wrapping.
    if (length < 2 || length > size - at - 2) return walk;
    walk.segments.push_back({marker, at, at + 4, length - 2});
    if (marker == SOS_MARKER) {
      walk.reached_scan = true;
      return walk;
    }
    at += 2 + length;
  }
  return walk;
}
