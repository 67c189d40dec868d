// SPDX-License-Identifier: MIT
#include "shell/full_screen.h"

#include "platform/window/paint.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "shell/display.h"
#include "shell/scale.h"
#include "shell/scrolling.h"
#include "shell/view_scale.h"
#include "shell/viewer_state.h"

namespace {

// A picture was decoded in full screen: the window is fitted to it when it leaves.
bool fit_window_after = false;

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
  if (fit_window_after && display.image != nullptr) {
    if (view_scale.zoomed_to_window) ChooseFirstScale(window);
    FitWindowToImage(window);
  }
  fit_window_after = false;
  UpdateWindow(window);
}

void PictureChangedInFullScreen() {
  fit_window_after = true;
}

void StartFullScreen() {
  fit_window_after = false;
}

void ShowInFullScreen(HWND window) {
  TakeShownSize();
  fit_window_after = true;
  ResetScrollPositions(window);
  UpdateScrollRanges(window);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}
