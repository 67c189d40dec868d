// SPDX-License-Identifier: MIT
// Turning and mirroring a true-colour picture as its EXIF orientation says, so that it stands as
// it was taken: 2 mirrors it left to right, 3 turns it half round, 4 mirrors it top to bottom,
// 5 mirrors it about its top-left to bottom-right diagonal, 6 turns it a quarter clockwise,
// 7 mirrors it about the other diagonal, 8 turns it a quarter anticlockwise.
#pragma once

#include <cstdint>

#include "platform/core/types.h"

// A new block with the picture as it is to be shown, 5 to 8 with width and height exchanged;
// null when the memory cannot be had. The picture is a packed bitmap of 8 bits (with its colour
// table, which the new block keeps) or 24 bits; the one given stays the caller's.
HGLOBAL OrientPicture(HGLOBAL picture, uint8_t orientation);
