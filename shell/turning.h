// SPDX-License-Identifier: MIT
// Turning and mirroring the shown picture, in either view: the view only, never the file (Save
// turn, shell/save_turn.h, writes a turn into it when asked).
#pragma once

#include "platform/window/win_types.h"

// What each command applies to the picture as it is shown, as EXIF orientations.
inline constexpr int TURNED_RIGHT = 6;  // a quarter clockwise
inline constexpr int TURNED_LEFT = 8;   // a quarter anticlockwise
inline constexpr int MIRRORED = 2;      // left to right

// Applies TURNED_RIGHT, TURNED_LEFT or MIRRORED to the shown picture.
void TurnCommand(HWND window, int orientation);
