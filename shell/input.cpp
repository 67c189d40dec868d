// Keys and the mouse wheel, sent on as the scroll bars' messages so that they scroll exactly as
// the bars do: arrows by lines, Page Up and Down by pages, Home and End to the top and bottom,
// the wheel by lines (sideways with Shift or a sideways wheel).
#include "shell/input.h"

#include <cstdlib>

#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "shell/display.h"
#include "shell/shell_state.h"

void KeyPressed(HWND window, WPARAM key) {
  switch (key) {
    case VK_UP:
      SendMessage(window, WM_VSCROLL, SB_LINEUP, 0);
      break;
    case VK_DOWN:
      SendMessage(window, WM_VSCROLL, SB_LINEDOWN, 0);
      break;
    case VK_PRIOR:
      SendMessage(window, WM_VSCROLL, SB_PAGEUP, 0);
      break;
    case VK_NEXT:
      SendMessage(window, WM_VSCROLL, SB_PAGEDOWN, 0);
      break;
    case VK_LEFT:
      SendMessage(window, WM_HSCROLL, SB_LINELEFT, 0);
      break;
    case VK_RIGHT:
      SendMessage(window, WM_HSCROLL, SB_LINERIGHT, 0);
      break;
    case VK_HOME:
      SendMessage(window, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(0, 0));
      break;
    case VK_END:
      SendMessage(window, WM_VSCROLL, SB_THUMBPOSITION,
                  MAKELPARAM(static_cast<WORD>(display.vscroll_max), 0));
      break;
    default:
      break;
  }
}

void WheelTurned(HWND window, WPARAM wParam, bool sideways) {
  auto delta = static_cast<int16_t>(HIWORD(wParam));
  bool horizontal = sideways || (LOWORD(wParam) & MK_SHIFT);
  int& rest = horizontal ? shell.sideways_wheel_rest : shell.wheel_rest;
  rest += delta;
  int notches = rest / WHEEL_DELTA;
  rest -= notches * WHEEL_DELTA;
  if (notches == 0) return;
  // A turn away from the user scrolls up, or left with Shift; a sideways wheel scrolls the way
  // it is pushed.
  bool towards_start = sideways ? notches < 0 : notches > 0;
  WPARAM code = towards_start ? SB_LINEUP : SB_LINEDOWN;
  int lines = std::abs(notches) * static_cast<int>(WheelScrollLines());
  for (int i = 0; i < lines; ++i)
    SendMessage(window, horizontal ? WM_HSCROLL : WM_VSCROLL, code, 0);
}
