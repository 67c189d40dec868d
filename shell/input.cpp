// Keys, the mouse wheel and drags of the picture. Scrolling goes through the scroll bars' own
// messages, so that it moves the picture exactly as the bars do: arrows by lines, Page Up and
// Down by pages, Home and End to the top and bottom, a wheel notch by a tenth of the client
// area (sideways with Shift or a sideways wheel), a drag with the pointer. Space, Backspace, N
// and P step through the folder's pictures; F11 and Escape enter and leave full screen.
#include "shell/input.h"

#include <algorithm>

#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "shell/commands.h"
#include "shell/display.h"
#include "shell/shell_state.h"
#include "shell/zoom.h"

namespace {

// A wheel notch scrolls this share of the client area's height (or width).
constexpr int WHEEL_SHARE = 10;

int16_t LowSigned(LPARAM value) {
  return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(value)));
}
int16_t HighSigned(LPARAM value) {
  return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(value)));
}

// Asks the bar to move to `position`, which it clamps to its range.
void ScrollTo(HWND window, int bar, int position) {
  auto thumb = static_cast<WORD>(std::clamp(position, 0, 32767));
  SendMessage(window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, SB_THUMBPOSITION,
              MAKELPARAM(thumb, 0));
}

int ScrollPosition(int bar) {
  return bar == SB_VERT ? display.vscroll_pos : display.hscroll_pos;
}

// The keys that step through the folder: +1, -1, or 0 for any other key.
int FolderStep(WPARAM key) {
  switch (key) {
    case VK_SPACE:
    case 'N':
      return 1;
    case VK_BACK:
    case 'P':
      return -1;
    default:
      return 0;
  }
}

}  // namespace

void KeyPressed(HWND window, WPARAM key, LPARAM modifiers) {
  bool plain = (modifiers & (MK_CONTROL | MK_ALT)) == 0;
  if (int step = FolderStep(key); step != 0 && plain) {
    StepThroughFolder(window, step);
    return;
  }
  if (plain && ZoomKeyPressed(window, key)) return;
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
      ScrollTo(window, SB_VERT, 0);
      break;
    case VK_END:
      ScrollTo(window, SB_VERT, display.vscroll_max);
      break;
    case VK_F11:
      if (plain) ToggleFullScreen(window);
      break;
    case VK_ESCAPE:
      LeaveFullScreen(window);
      break;
    default:
      break;
  }
}

void WheelTurned(HWND window, WPARAM wParam, LPARAM point, bool sideways) {
  auto delta = static_cast<int16_t>(HIWORD(wParam));
  if (LOWORD(wParam) & MK_CONTROL) {
    if (!sideways) ZoomWheelTurned(window, delta, {LowSigned(point), HighSigned(point)});
    return;
  }
  bool horizontal = sideways || (LOWORD(wParam) & MK_SHIFT);
  int bar = horizontal ? SB_HORZ : SB_VERT;
  RECT client;
  GetClientRect(window, &client);
  int notch = (horizontal ? client.right : client.bottom) / WHEEL_SHARE;
  // Kept in 1/WHEEL_DELTA pixels, so that small turns (a touchpad's) add up.
  int& rest = horizontal ? shell.sideways_wheel_rest : shell.wheel_rest;
  rest += delta * notch;
  int pixels = rest / WHEEL_DELTA;
  rest -= pixels * WHEEL_DELTA;
  if (pixels == 0) return;
  // A turn away from the user scrolls up, or left with Shift; a sideways wheel scrolls the way
  // it is pushed.
  ScrollTo(window, bar, ScrollPosition(bar) + (sideways ? pixels : -pixels));
}

void MousePressed(HWND, LPARAM point) {
  shell.drag = {true, LowSigned(point), HighSigned(point), display.hscroll_pos,
                display.vscroll_pos};
}

void MouseMoved(HWND window, WPARAM keys, LPARAM point) {
  if (!shell.drag.active) return;
  if (!(keys & MK_LBUTTON)) {  // released where this window did not hear of it
    shell.drag.active = false;
    return;
  }
  // The picture follows the pointer: the point grabbed stays under it.
  ScrollTo(window, SB_HORZ, shell.drag.hscroll_pos - (LowSigned(point) - shell.drag.x));
  ScrollTo(window, SB_VERT, shell.drag.vscroll_pos - (HighSigned(point) - shell.drag.y));
}

void MouseReleased(HWND) {
  shell.drag.active = false;
}
