// SPDX-License-Identifier: MIT
// A photo's EXIF orientation, and turning and mirroring a picture of either view as such an
// orientation says (the true-colour decode, so that a photo stands as it was taken; the turn and
// mirror commands): 2 mirrors it left to right, 3 turns it half round, 4 mirrors it top to bottom,
// 5 mirrors it about its top-left to bottom-right diagonal, 6 turns it a quarter clockwise,
// 7 mirrors it about the other diagonal, 8 turns it a quarter anticlockwise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/types.h"

// A new block with the picture as it is to be shown, 5 to 8 with width and height exchanged;
// null when the memory cannot be had. The picture is a packed bitmap of 8 bits (with its colour
// table, which the new block keeps) or 24 bits; the one given stays the caller's.
HGLOBAL OrientPicture(HGLOBAL picture, uint8_t orientation);

// The orientation of a picture turned as `first` says, then as `then` says (of the picture
// `first` made): a turn of the view added to the file's own orientation.
uint8_t ThenOrientation(uint8_t first, uint8_t then);

// The Orientation (1 to 8, one SHORT or LONG value) of the first image directory of the EXIF data
// in an APP1 segment's contents (which start with "Exif\0\0"), or 0 when the segment holds no
// EXIF data, no such tag, or a damaged or out-of-range one: then the picture stands as stored.
uint8_t ExifOrientation(const uint8_t* segment, size_t size);
