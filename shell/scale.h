// SPDX-License-Identifier: MIT
// The scale of the shown picture (shell/view_scale.h): the first scale of a new picture, and the
// scale that follows the window while the picture is zoomed to it. The zoom commands are in
// shell/zoom.h.
#pragma once

#include "platform/window/win_types.h"
#include "shell/view_scale.h"

// Zoom steps: powers of the square root of 2, from 1/16 to 16 (zooming to the window may go
// beyond either end), as far as LARGEST_SHOWN_SIDE allows.
inline constexpr double SMALLEST_SCALE = 1.0 / 16;
inline constexpr double LARGEST_SCALE = 16;
// Scales this close are the same.
inline constexpr double SAME_SCALE = 1e-6;

// Whether the shown picture may be zoomed: there is one, and it may be resampled.
bool CanZoom();
// Sets the scale, within what the shown size allows, and the shown size and the true-colour
// caption with it. A scale that comes back to 1 by steps is 1 again, so that the pixels are the
// exact ones.
void SetScale(HWND window, double scale);

// The largest scale at which a picture of width x height stands inside the box.
double ScaleIntoBox(int width, int height, int box_width, int box_height);
// The box that ChooseFirstScale shrinks a picture into: the largest client area the window may
// take by itself, or the screen in full screen.
RECT FirstScaleBox(HWND window);
// After a decode, before the window is fitted to the picture: the scale of the new picture.
// Zoomed to the window, it is shrunk to the largest client area the window may take by itself;
// else it is shown as it is.
void ChooseFirstScale(HWND window);
// WM_SIZE while zoomed to the window: the scale that fits the picture into the client area (in
// full screen, never beyond the file's own pixels).
void ZoomToClient(HWND window, int client_width, int client_height);
