// SPDX-License-Identifier: MIT
// The information panel (I): over the top left of the picture, the file's name, folder, bytes
// and date, the picture's size and kind, and the EXIF details a photographer looks at.
#pragma once

#include "platform/window/win_types.h"
#include "platform/window/window.h"

// The file's bytes, date and EXIF details are read off the window's thread; this comes when they
// have been (wParam: the reading), and the window awaits it meanwhile.
inline constexpr UINT WM_DETAILS_READ = WM_USER + 4;

// The window is made: the panel starts hidden and follows the pictures shown from now on.
void StartInformation();
void InformationCommand(HWND window);
// WM_DETAILS_READ.
void InformationRead(HWND window, WPARAM reading);
// The window ends: a reading under way is left to end on its own.
void InformationEnded();
// The shown picture changed (a new one, a failure, a turn): the panel's lines follow it.
void InformationChanged(HWND window);
// Whether the panel is shown.
bool InformationShown();
// What the panel shows now, a line each; empty when it is hidden.
const char* InformationText();
