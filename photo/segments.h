// SPDX-License-Identifier: MIT
// The segments of a JPEG file's header, walked from the start of image to the first scan's
// header: each marker with its length and contents. The one walk for the true-colour stripes
// (the frame's height, the scan's data) and for the EXIF segment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Segment {
  uint8_t marker;   // the byte after 0xFF
  size_t at;        // where its 0xFF stands
  size_t contents;  // where its contents begin, after the two bytes of length
  size_t size;      // the bytes of its contents
};

struct HeaderWalk {
  std::vector<Segment> segments;  // in the file's order, the first scan's header last if reached
  bool reached_scan = false;      // the walk ended at a scan header, whose data follows it
};

// Walks the segments of `bytes` (the whole file, or its head) from its start-of-image marker,
// passing over fill bytes, to the first start-of-scan marker. The walk stops early, with the
// segments before, at what is not a segment: no start of image, a byte other than 0xFF where a
// marker should stand, a length below 2 or beyond the bytes, or the end of image.
HeaderWalk WalkHeader(const uint8_t* bytes, size_t size);

// The two-byte big-endian number at `bytes`, as JPEG headers write their numbers.
inline uint32_t BigEndian16(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 8 | bytes[1];
}
