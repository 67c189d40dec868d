// SPDX-License-Identifier: MIT
// Zooming a picture that may be resampled (a true-colour one; the 1.1 view's pixels never are),
// to the window (the picture then follows the window's size, shell/scale.h) or by steps, by the
// keys, Ctrl+wheel and the menu.
#pragma once

#include "platform/window/win_types.h"

// After the full-size decode that a zoom asked for: the picture shown as the zoom said, in the
// window as it is; false, doing nothing, when no zoom asked for the decode.
bool ShowZoomedAfterDecode(HWND window);

// "Fit to &window": toggles the remembered choice, and the shown picture with it.
void FitToWindowCommand(HWND window);
// 0: the shown picture fitted to the window, whatever it was.
void ZoomToWindowCommand(HWND window);
// 1: the file's pixels one to one.
void ActualSizeCommand(HWND window);
// + and -: leaves the fit to the window and zooms by whole steps (1 or -1) around the middle.
void ZoomStepsCommand(HWND window, int steps);
// Ctrl+wheel: the picture grows or shrinks by the square root of 2 a notch around `point`.
void ZoomWheelTurned(HWND window, int delta, POINT point);
