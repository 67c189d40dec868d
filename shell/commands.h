// SPDX-License-Identifier: MIT
// The main window's commands, from its menus and its key table, and the files it opens.
#pragma once

#include <string>

#include "platform/window/win_types.h"

// WM_COMMAND: the one dispatch of every command (shell/command_ids.h).
void RunCommand(HWND window, UINT command);
// Whether a command must do nothing now: Open, Redraw and Delete while a decode runs (their items
// are disabled then, but a choice made before the decode began may still be waiting in the
// queue, and the progress pump dispatches it), and any command once the window is to close.
bool RefusedDuringDecode(UINT command);
// The window is asked to close (Exit, Close, the window manager, a signal): at once, or, during a
// decode, once the decode has stopped, which it is asked to do at its next progress point. True
// when the close waits for the decode.
bool CloseAfterDecode(HWND window);
void FilesDropped(HWND window, HDROP drop);
// Shows the file as a dropped one is shown: now, or when the decode under way ends.
void OpenFile(HWND window, const std::string& file);
// Opens the picture `step` places after (negative: before) the current file in its folder,
// wrapping around at its ends, or not (false when there is none to go to).
bool StepThroughFolder(HWND window, int step, bool wrap = true);
// The shown picture is new (decoded, or turned): its scale, and the window fitted to it or the
// screen showing it.
void ShowNewPicture(HWND window);
// Frees the shown picture; the window shows its background.
void FreeShownPicture(HWND window);
