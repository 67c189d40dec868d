// SPDX-License-Identifier: MIT
// Setting the EXIF Orientation of a JPEG file's bytes, the pixels untouched: the tag's value
// changed where it stands (every other byte of the file as it was); where the EXIF data has no
// such tag, the data is laid out anew by libexif with it; a file without EXIF data gets a
// minimal APP1 segment that holds the tag alone, after its JFIF segment if it has one.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The Orientation the file's bytes hold (1 to 8), 1 where they hold none.
uint8_t OrientationOfJpeg(const std::vector<uint8_t>& jpeg);

// The bytes with Orientation `orientation` (1 to 8), or none for bytes that are not a JPEG
// file's header (no start of image, or its segments damaged before the first scan).
std::optional<std::vector<uint8_t>> WithOrientation(const std::vector<uint8_t>& jpeg,
                                                    uint8_t orientation);
