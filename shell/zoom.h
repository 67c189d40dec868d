// SPDX-License-Identifier: MIT
// Zooming a picture that may be resampled (a true-colour one; the 1.1 view's pixels never are):
// the scale it is shown at (viewer.scale, with the display's shown size), zoomed to the window
// (the picture follows the window's size) or by steps, by the keys, Ctrl+wheel and the menu.
#pragma once

#include "platform/window/win_types.h"
#include "shell/viewer_state.h"

// Zoom steps: powers of the square root of 2, from 1/16 to 16 (zooming to the window may go
// beyond either end), as far as LARGEST_SHOWN_SIDE allows.
inline constexpr double SMALLEST_SCALE = 1.0 / 16;
inline constexpr double LARGEST_SCALE = 16;

// The largest scale at which a picture of width x height stands inside the box.
double ScaleIntoBox(int width, int height, int box_width, int box_height);

// The box that ChooseFirstScale shrinks a picture into: the largest client area the window may
// take by itself, or the screen in full screen.
RECT FirstScaleBox(HWND window);
// After a decode, before the window is fitted to the picture: the scale of the new picture.
// Zoomed to the window, it is shrunk to the largest client area the window may take by itself;
// else it is shown as it is.
void ChooseFirstScale(HWND window);
// WM_SIZE while zoomed to the window: the scale that fits the picture into the client area.
void ZoomToClient(HWND window, int client_width, int client_height);
// After the full-size decode that a zoom asked for: the picture shown as the zoom said, in the
// window as it is.
void ZoomAfterDecode(HWND window, const ViewerState::ZoomAfterDecode& zoom);

// CMD_ZOOM_TO_WINDOW ("Fit to &window": toggles the remembered choice, and the shown picture
// with it), CMD_ZOOM_TO_WINDOW_NOW (0), CMD_ACTUAL_SIZE (1, the file's pixels), CMD_ZOOM_IN and
// CMD_ZOOM_OUT (+ and -, around the middle).
void ZoomCommand(HWND window, UINT command);
// Ctrl+wheel: the picture grows or shrinks by the square root of 2 a notch around `point`.
void ZoomWheelTurned(HWND window, int delta, POINT point);
