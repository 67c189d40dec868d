// SPDX-License-Identifier: MIT
// Save turn (Ctrl+S): the user's turns and mirrors of the shown picture written into its file as
// the EXIF orientation, the pixels untouched, so that a viewer that follows EXIF shows the
// picture as it stands now. In true colour the file's own orientation is shown, and the turn
// adds to it; the 1.1 view shows the stored pixels, and the turn is the orientation. The file is
// read and written off the window's thread, whole, through a temporary file renamed over it, with
// its permissions, owner and times kept as far as allowed; a file that cannot be written says so.
#pragma once

#include <chrono>

#include "platform/window/win_types.h"
#include "platform/window/window.h"

// WM_TURN_SAVED comes to the window when a save has ended (wParam: the save's number).
inline constexpr UINT WM_TURN_SAVED = WM_USER + 5;

void SaveTurnCommand(HWND window);
void TurnSaved(HWND window, WPARAM number);
// The window ends: a save under way goes on by itself, and tells no one.
void SaveTurnEnded();
// At the program's end: whether every save has ended (waiting up to `longest`), so that none is
// cut short with its temporary file beside the file.
bool TurnSavesEnded(std::chrono::milliseconds longest);
