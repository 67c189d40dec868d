// Scrolling: the ranges and page steps follow the client size, and the scroll messages move
// the picture by lines, pages or to the released thumb.
#include <algorithm>

#include "platform/window/paint.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "shell/display.h"
#include "shell/zoom.h"

namespace {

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

}  // namespace

void SizeWindow(HWND window, LPARAM lParam) {
  if (IsIconic(window)) return;
  int client_width = LOWORD(lParam), client_height = HIWORD(lParam);
  FitToClient(client_width, client_height);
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
}
