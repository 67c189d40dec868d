// The main window's menu commands and dropped files.
#pragma once

#include "platform/window/win_types.h"

// Whether a command, or the system menu's Close, must do nothing now: Open, Redraw, Exit and
// Close while a decode runs. Their items are disabled then, but a choice made before the decode
// began may still be waiting in the queue, and the progress pump dispatches it.
bool RefusedDuringDecode(UINT command);
void OpenCommand(HWND window);
void RedrawCommand(HWND window);
void ExitCommand(HWND window);
void GreyOnlyCommand();
void TrueColourCommand();
void SizeCommand(UINT command);
void AboutCommand(HWND window);
void FilesDropped(HWND window, HDROP drop);
