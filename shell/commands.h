// The main window's commands, from its menus and its key table, and the files it opens.
#pragma once

#include <string>

#include "platform/window/win_types.h"

// WM_COMMAND: the one dispatch of every command (shell/command_ids.h).
void RunCommand(HWND window, UINT command);
// Whether a command, or the system menu's Close, must do nothing now: Open, Redraw, Exit and
// Close while a decode runs. Their items are disabled then, but a choice made before the decode
// began may still be waiting in the queue, and the progress pump dispatches it.
bool RefusedDuringDecode(UINT command);
void FilesDropped(HWND window, HDROP drop);
// Shows the file as a dropped one is shown: now, or when the decode under way ends.
void OpenFile(HWND window, const std::string& file);
