// SPDX-License-Identifier: MIT
// The viewer's application shell: its start, its main window procedure and its About box.
#pragma once

#include "platform/window/win_types.h"

int WinMain(HINSTANCE instance, HINSTANCE previous_instance, const char* command_line,
            int show_state);
LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
