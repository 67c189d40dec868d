// SPDX-License-Identifier: MIT
// The viewer's application shell: its start, its main window procedure and its About box.
#pragma once

#include <string>
#include <vector>

#include "platform/window/win_types.h"

// What the command line names beyond one file, for the next WinMain: several files, which are
// browsed among themselves in their order (the first is WinMain's command line), or a folder,
// whose first picture is shown.
void GiveFiles(const std::vector<std::string>& files);
void GiveFolder(const std::string& folder);

int WinMain(HINSTANCE instance, HINSTANCE previous_instance, const char* command_line,
            int show_state);
LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
