// SPDX-License-Identifier: MIT
// Scrolling: the ranges and page steps follow the client size, the scroll messages move the
// picture by lines, pages or to the released thumb, and the keys, the wheel and drags scroll
// through those messages.
#pragma once

#include "platform/window/win_types.h"

// WM_SIZE: the scroll ranges, positions and page steps for the client area of lParam.
void SizeWindow(HWND window, LPARAM lParam);
// WM_HSCROLL and WM_VSCROLL.
void ScrollPicture(HWND window, int bar, WPARAM code, LPARAM lParam);
// Asks the bar to move to `position`, which it clamps to its range.
void ScrollTo(HWND window, int bar, int position);
// The scrolling keys' commands: a line or a page each way, the top and the bottom.
void ScrollCommand(HWND window, UINT command);
// The scroll ranges for the size shown, reckoned for the client area that the window's size
// gives once the scroll bars that size needs are in place.
void UpdateScrollRanges(HWND window);
