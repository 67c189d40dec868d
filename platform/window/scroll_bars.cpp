// SPDX-License-Identifier: MIT
// The standard scroll bars: range, position, and showing or hiding with the range.
#include <algorithm>

#include "platform/window/backend.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window_records.h"

namespace {

// Keeps the state of a window's two bars in the window's record, which every call reaches through
// FindBar, giving up on a dead window or an unknown bar. A new range or position is stored first
// and then told to the backend. A range that shows or hides the bar also goes on to
// RefreshClientSize, as the bar takes room from the client area.
ScrollBarState* FindBar(HWND window, int bar) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  return &record->bars[bar];
}

}  // namespace

BOOL SetScrollRange(HWND window, int bar, int min, int max, BOOL) {
  ScrollBarState* state = FindBar(window, bar);
  if (state == nullptr || min > max) return FALSE;
  bool was_visible = state->visible;
  state->min = min;
  state->max = max;
  // A position of 80 becomes 50 when the new range is 0 to 50.
  state->pos = std::clamp(state->pos, min, max);
  state->visible = min != max;
  BackendScrollBarChanged(window, bar);
  if (state->visible != was_visible) RefreshClientSize(window, false);
  return TRUE;
}

BOOL GetScrollRange(HWND window, int bar, int* min, int* max) {
  ScrollBarState* state = FindBar(window, bar);
  if (state == nullptr) return FALSE;
  *min = state->min;
  *max = state->max;
  return TRUE;
}

int SetScrollPos(HWND window, int bar, int position, BOOL) {
  ScrollBarState* state = FindBar(window, bar);
  if (state == nullptr) return 0;
  int previous = state->pos;
  state->pos = std::clamp(position, state->min, state->max);
  BackendScrollBarChanged(window, bar);
  return previous;
}

int GetScrollPos(HWND window, int bar) {
  ScrollBarState* state = FindBar(window, bar);
  return state ? state->pos : 0;
}
