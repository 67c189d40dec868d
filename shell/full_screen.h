// SPDX-License-Identifier: MIT
// Full screen: the picture alone on the black screen, centred where it is smaller and scrolled
// by the same keys, wheel and drags where it is larger. The window layer keeps the window's own
// rectangle meanwhile; a picture decoded in full screen gets its window fitted on the way out.
#pragma once

#include "platform/window/win_types.h"

void ToggleFullScreen(HWND window);
void LeaveFullScreen(HWND window);
// A new picture, decoded in full screen: shown there from its top left.
void ShowInFullScreen(HWND window);
// A new picture was shown in full screen by other means (a zoom): the window is fitted to it
// when it leaves.
void PictureChangedInFullScreen();
// The window is made: no picture of full screen's.
void StartFullScreen();
