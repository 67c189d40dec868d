// SPDX-License-Identifier: MIT
// Turning and mirroring the shown picture, in either view: the view only, never the file.
#pragma once

#include "platform/window/win_types.h"

// CMD_TURN_RIGHT (a quarter clockwise), CMD_TURN_LEFT and CMD_MIRROR (left to right).
void TurnCommand(HWND window, UINT command);
