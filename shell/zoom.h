// Fit to window and zoom, for a picture that may be resampled (a true-colour one; the 1.1
// view's pixels never are): the scale it is shown at, kept in the display with the size it is
// shown at, and the keys, the Ctrl+wheel and the menu item that change it.
#pragma once

#include "platform/window/win_types.h"

// Zoom steps: powers of the square root of 2, from 1/16 to 16 (a fit may go beyond either
// end), as far as LARGEST_SHOWN_SIDE allows.
inline constexpr double SMALLEST_SCALE = 1.0 / 16;
inline constexpr double LARGEST_SCALE = 16;

// The largest scale at which a picture of width x height fits into the box.
double FitScale(int width, int height, int box_width, int box_height);

// After a decode, before the window is fitted: the scale of the new picture. Fitted, it is
// shrunk to the largest client area the window may take by itself; else it is shown as it is.
void ChooseFirstScale(HWND window);
// WM_SIZE while fitted: the scale that fits the picture into the new client area.
void FitToClient(int client_width, int client_height);

// "Fit to &window": toggles fitting, which the keys 0 and 1 set and clear too.
void FitCommand(HWND window);
// Keys + (or =), -, 0 (fit) and 1 (actual size); false for any other key.
bool ZoomKeyPressed(HWND window, WPARAM key);
// Ctrl+wheel: the picture grows or shrinks by the square root of 2 a notch around `point`.
void ZoomWheelTurned(HWND window, int delta, POINT point);
// The display's scroll ranges for the size shown, as WM_SIZE sets them for the client area as
// it is now (again, should a scroll bar appearing or going change it).
void UpdateScrollRanges(HWND window);
