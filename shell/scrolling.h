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
// The scrolling keys' commands, as the bars' arrows and page clicks: `code` a line or a page up
// or down (SB_LINEUP ...), a line left or right (SB_LINELEFT, SB_LINERIGHT); and the top (0) or
// the bottom (1).
void ScrollUpOrDown(HWND window, int code);
void ScrollSideways(HWND window, int code);
void ScrollToEnd(HWND window, int bottom);
// The scroll ranges for the size shown, reckoned for the client area that the window's size
// gives once the scroll bars that size needs are in place.
void UpdateScrollRanges(HWND window);
