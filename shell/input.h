// SPDX-License-Identifier: MIT
// Keys, the mouse wheel and drags of the picture.
#pragma once

#include "platform/window/win_types.h"

// The window is made: no drag, no wheel turned.
void StartInput();
// WM_KEYDOWN: the virtual key and the modifiers held. A key of the key table gives its command,
// unless the command belongs to a menu item that cannot be chosen now.
void KeyPressed(HWND window, WPARAM key, LPARAM modifiers);
// WM_MOUSEWHEEL and WM_MOUSEHWHEEL: scrolls by a tenth of the client area a notch (sideways with
// Shift or a sideways wheel); with Ctrl, zooms around the pointer at `point`. In true colour,
// while the picture fits the window, a notch steps to the next picture (towards the user) or
// the previous one.
void WheelTurned(HWND window, WPARAM wParam, LPARAM point, bool sideways);
// WM_LBUTTONDOWN, WM_MOUSEMOVE and WM_LBUTTONUP: a drag pans the picture.
void MousePressed(HWND window, LPARAM point);
void MouseMoved(HWND window, WPARAM keys, LPARAM point);
void MouseReleased(HWND window);
// WM_LBUTTONDBLCLK: full screen, or back.
void MouseDoubleClicked(HWND window);
// WM_XBUTTONDOWN: the back button steps to the previous picture, the forward one to the next.
void SideButtonPressed(HWND window, WPARAM wParam);
