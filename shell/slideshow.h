// SPDX-License-Identifier: MIT
// The slideshow: the folder's pictures one after another, each shown for the delay (5 seconds,
// or the one last chosen with a digit while a slideshow ran, which is remembered). It stops after
// the folder's last picture unless it was started to go round.
#pragma once

#include "platform/window/win_types.h"

inline constexpr UINT SLIDESHOW_TIMER = 1;

// CMD_SLIDESHOW, CMD_SLIDESHOW_LOOP (start, or stop) and CMD_SLIDESHOW_DELAY + n.
void SlideshowCommand(HWND window, UINT command);
// WM_TIMER of SLIDESHOW_TIMER: the next picture, unless a decode is still under way.
void SlideshowTimeUp(HWND window);
// A picture was shown (or failed): its time starts now.
void SlideshowPictureShown(HWND window);
