// SPDX-License-Identifier: MIT
// The EXIF Orientation tag of an APP1 segment: how the stored picture is to be turned and
// mirrored to stand as it was taken.
#pragma once

#include <cstddef>
#include <cstdint>

// The Orientation (1 to 8) of the first image directory of the EXIF data in an APP1 segment's
// contents (which start with "Exif\0\0"), or 0 when the segment holds no EXIF data, no such tag,
// or a damaged or out-of-range one: then the picture stands as stored.
uint8_t ExifOrientation(const uint8_t* segment, size_t size);
