// The main window's menu commands and dropped files.
#pragma once

#include <string>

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
// "Fit to &window" can be chosen in true colour only: the 1.1 view's pixels are never resampled.
void EnableFitItem();
void SizeCommand(UINT command);
void AboutCommand(HWND window);
void FilesDropped(HWND window, HDROP drop);
// Shows the file as a dropped one is shown: now, or when the decode under way ends.
void OpenFile(HWND window, const std::string& file);
// Opens the picture `step` places after (negative: before) the current file in its folder.
void StepThroughFolder(HWND window, int step);
