// SPDX-License-Identifier: MIT
// The two standard scroll bars of a window. A range of 0 to 0 hides a bar, any other shows it.
#pragma once

#include "platform/window/win_types.h"

enum : int { SB_HORZ = 0, SB_VERT = 1 };

// Scroll codes of WM_HSCROLL and WM_VSCROLL (wParam); the thumb position is in the low word of
// lParam.
enum : WPARAM {
  SB_LINEUP = 0,
  SB_LINELEFT = 0,
  SB_LINEDOWN = 1,
  SB_LINERIGHT = 1,
  SB_PAGEUP = 2,
  SB_PAGELEFT = 2,
  SB_PAGEDOWN = 3,
  SB_PAGERIGHT = 3,
  SB_THUMBPOSITION = 4,
  SB_THUMBTRACK = 5,
  SB_TOP = 6,
  SB_LEFT = 6,
  SB_BOTTOM = 7,
  SB_RIGHT = 7,
  SB_ENDSCROLL = 8,
};

BOOL SetScrollRange(HWND window, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND window, int bar, int* min, int* max);
// Sets the position, kept within the range; returns the previous one.
int SetScrollPos(HWND window, int bar, int position, BOOL redraw);
int GetScrollPos(HWND window, int bar);
