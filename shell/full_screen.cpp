// SPDX-License-Identifier: MIT
#include "shell/full_screen.h"

#include "platform/window/paint.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "shell/display.h"
#include "shell/scrolling.h"
#include "shell/viewer_state.h"
#include "shell/zoom.h"

namespace {

void EnterFullScreen(HWND window) {
  SetFullScreen(window, TRUE);
  UpdateWindow(window);
}

}  // namespace

void ToggleFullScreen(HWND window) {
  if (IsFullScreen(window))
    LeaveFullScreen(window);
  else
    EnterFullScreen(window);
}

void LeaveFullScreen(HWND window) {
  if (!IsFullScreen(window)) return;
  // The bars, unseen in full screen, go first: WM_SIZE then brings back those that the window
  // needs. Starting from bars of the screen's ranges, a picture exactly the window's size would
  // swap one bar for the other at each WM_SIZE.
  SetScrollRange(window, SB_HORZ, 0, 0, FALSE);
  SetScrollRange(window, SB_VERT, 0, 0, FALSE);
  SetFullScreen(window, FALSE);
  if (viewer.fit_window_after_full_screen && display.image != nullptr) {
    if (viewer.zoomed_to_window) ChooseFirstScale(window);
    FitWindowToImage(window);
  }
  viewer.fit_window_after_full_screen = false;
  UpdateWindow(window);
}

void ShowInFullScreen(HWND window) {
  TakeShownSize();
  viewer.fit_window_after_full_screen = true;
  ResetScrollPositions(window);
  UpdateScrollRanges(window);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}
