// SPDX-License-Identifier: MIT
#include "shell/scrolling.h"

#include <algorithm>

#include "platform/window/paint.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "shell/display.h"
#include "shell/scale.h"
#include "shell/viewer_state.h"

namespace {

// UpdateScrollRanges is setting both bars: the WM_SIZE that showing or hiding the first of them
// sends comes with a client area that the second has yet to change, and is left to it.
bool setting_ranges = false;

struct BarState {
  int16_t* pos;
  int16_t* max;
  int16_t* page;
};

BarState BarOf(int bar) {
  if (bar == SB_VERT) return {&display.vscroll_pos, &display.vscroll_max, &display.vscroll_page};
  return {&display.hscroll_pos, &display.hscroll_max, &display.hscroll_page};
}

int NewPosition(const BarState& state, WPARAM code, LPARAM lParam) {
  switch (code) {
    case SB_LINEUP:
      return *state.pos - LINE_STEP;
    case SB_LINEDOWN:
      return *state.pos + LINE_STEP;
    case SB_PAGEUP:
      return *state.pos - *state.page;
    case SB_PAGEDOWN:
      return *state.pos + *state.page;
    case SB_THUMBPOSITION:
      return static_cast<int16_t>(LOWORD(lParam));
    default:  // the thumb moves the picture only when it is released
      return *state.pos;
  }
}

bool BarShown(HWND window, int bar) {
  int min = 0, max = 0;
  GetScrollRange(window, bar, &min, &max);
  return max > min;
}

// The 1.1 WM_SIZE's rule: the ranges, positions and pages for a client area of this size.
void TakeClientSize(HWND window, int client_width, int client_height) {
  ZoomToClient(window, client_width, client_height);
  display.vscroll_max = static_cast<int16_t>(std::max(display.shown_height - client_height, 0));
  display.hscroll_max = static_cast<int16_t>(std::max(display.shown_width - client_width, 0));
  SetScrollRange(window, SB_VERT, 0, display.vscroll_max, FALSE);
  SetScrollRange(window, SB_HORZ, 0, display.hscroll_max, FALSE);
  display.vscroll_pos = std::min(display.vscroll_pos, display.vscroll_max);
  display.hscroll_pos = std::min(display.hscroll_pos, display.hscroll_max);
  SetScrollPos(window, SB_VERT, display.vscroll_pos, TRUE);
  SetScrollPos(window, SB_HORZ, display.hscroll_pos, TRUE);
  display.vscroll_page = static_cast<int16_t>(client_height >> 2);
  display.hscroll_page = static_cast<int16_t>(client_width >> 2);
}

}  // namespace

void SizeWindow(HWND window, LPARAM lParam) {
  if (IsIconic(window) || setting_ranges) return;
  TakeClientSize(window, LOWORD(lParam), HIWORD(lParam));
}

void ScrollPicture(HWND window, int bar, WPARAM code, LPARAM lParam) {
  BarState state = BarOf(bar);
  int position = NewPosition(state, code, lParam);
  if (position < 0) position = 0;
  if (position > *state.max) position = *state.max;
  if (position == *state.pos) return;
  int moved = *state.pos - position;
  if (bar == SB_HORZ)
    ScrollWindow(window, moved, 0, nullptr, nullptr);
  else
    ScrollWindow(window, 0, moved, nullptr, nullptr);
  *state.pos = static_cast<int16_t>(position);
  SetScrollPos(window, bar, position, TRUE);
  // What stands over the picture (the information panel) stands still while the picture moves.
  if (OverlaysShown()) InvalidateRect(window, nullptr, FALSE);
}

void ScrollTo(HWND window, int bar, int position) {
  auto thumb = static_cast<WORD>(std::clamp(position, 0, 32767));
  SendMessage(window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, SB_THUMBPOSITION,
              MAKELPARAM(thumb, 0));
}

void ScrollUpOrDown(HWND window, int code) {
  SendMessage(window, WM_VSCROLL, static_cast<WPARAM>(code), 0);
}

void ScrollSideways(HWND window, int code) {
  SendMessage(window, WM_HSCROLL, static_cast<WPARAM>(code), 0);
}

void ScrollToEnd(HWND window, int bottom) {
  ScrollTo(window, SB_VERT, bottom ? display.vscroll_max : 0);
}

void UpdateScrollRanges(HWND window) {
  // The area the client and the bars share; in full screen there are no bars.
  RECT client;
  GetClientRect(window, &client);
  int width = client.right, height = client.bottom;
  bool framed = !IsFullScreen(window);
  if (framed && BarShown(window, SB_VERT)) width += GetSystemMetrics(SM_CXVSCROLL);
  if (framed && BarShown(window, SB_HORZ)) height += GetSystemMetrics(SM_CYHSCROLL);
  // A picture zoomed to the window takes the whole area, and so needs no bar.
  ZoomToClient(window, width, height);
  if (framed) {
    // A bar is needed where the picture is larger; one bar taking room may call for the other.
    bool horizontal = display.shown_width > width;
    if (horizontal) height -= GetSystemMetrics(SM_CYHSCROLL);
    if (display.shown_height > height) {
      width -= GetSystemMetrics(SM_CXVSCROLL);
      if (!horizontal && display.shown_width > width) height -= GetSystemMetrics(SM_CYHSCROLL);
    }
  }
  if (IsIconic(window)) return;
  setting_ranges = true;
  TakeClientSize(window, std::max(width, 0), std::max(height, 0));
  setting_ranges = false;
}
