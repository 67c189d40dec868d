// SPDX-License-Identifier: MIT
// The information panel (I): over the top left of the picture, the file's name, folder, bytes
// and date, the picture's size and kind, and the EXIF details a photographer looks at.
#pragma once

#include "platform/window/win_types.h"

void InformationCommand(HWND window);
// The shown picture changed (a new one, a failure, a turn): the panel's lines follow it.
void InformationChanged(HWND window);
// Paints the panel over the picture, if it is shown.
void PaintInformation(HWND window, HDC dc);
// What the panel shows now, a line each; empty when it is hidden.
const char* InformationText();
