// SPDX-License-Identifier: MIT
// The slideshow: the folder's pictures one after another, each shown for the delay (5 seconds,
// or the one last chosen with a digit while a slideshow ran, which is remembered). It stops after
// the folder's last picture unless it was started to go round.
#pragma once

#include "platform/window/win_types.h"

inline constexpr UINT SLIDESHOW_TIMER = 1;

struct SlideshowState {
  bool running = false;
  bool wraps = false;  // goes on from the first picture after the last
};
extern SlideshowState slideshow;

// The window is made: no slideshow runs, and one follows the pictures shown from now on.
void StartSlideshow();
// Starts a slideshow, going round the folder when `wraps`, or stops the one running.
void SlideshowCommand(HWND window, int wraps);
// Each picture shown `seconds` (1 to 9) from now on; remembered.
void SlideshowDelayCommand(HWND window, int seconds);
// WM_TIMER of SLIDESHOW_TIMER: the next picture, unless a decode is still under way or a box is
// up.
void SlideshowTimeUp(HWND window);
// A picture was shown (or failed): its time starts now.
void SlideshowPictureShown(HWND window);
