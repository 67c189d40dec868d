// SPDX-License-Identifier: MIT
// The main window's commands, from its menus and its key table, and the files it opens.
#pragma once

#include <string>

#include "platform/window/win_types.h"

// WM_COMMAND: the one dispatch of every command (shell/command_ids.h).
void RunCommand(HWND window, UINT command);
// Whether a command must do nothing now: Open, Redraw and Delete while a decode runs (their items
// are disabled then, but a choice made before the decode began may still be waiting in the
// queue).
bool RefusedDuringDecode(UINT command);
// Whether the command table has a row for the command.
bool IsCommand(UINT command);
void FilesDropped(HWND window, HDROP drop);
