// The main window's menu commands and dropped files.
#pragma once

#include "platform/window/win_types.h"

void OpenCommand(HWND window);
void RedrawCommand(HWND window);
void ExitCommand(HWND window);
void GreyOnlyCommand();
void TrueColourCommand();
void SizeCommand(UINT command);
void AboutCommand(HWND window);
void FilesDropped(HWND window, HDROP drop);
