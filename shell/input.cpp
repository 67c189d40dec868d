// SPDX-License-Identifier: MIT
// Keys, the mouse wheel, drags of the picture and the mouse's other buttons. A key goes through
// the key table to its command, as a menu choice does; the wheel and the drags scroll through
// the scroll bars' own messages, so that they move the picture exactly as the bars do. A double
// click toggles full screen and the side buttons step back and forward, as the keys do.
#include "shell/input.h"

#include "platform/window/menu.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "shell/display.h"
#include "shell/key_bindings.h"
#include "shell/scrolling.h"
#include "shell/shown_picture.h"
#include "shell/slideshow.h"
#include "shell/viewer_state.h"
#include "shell/zoom.h"

namespace {

// A wheel notch scrolls this share of the client area's height (or width).
constexpr int WHEEL_SHARE = 10;

// What the wheel has turned beyond whole pixels, in 1/WHEEL_DELTA pixels; a drag of the picture:
// where the button went down and the scroll positions then.
struct InputState {
  int wheel_rest = 0;
  int sideways_wheel_rest = 0;
  int step_wheel_rest = 0;  // in WHEEL_DELTA units, while the wheel steps
  struct Drag {
    bool active = false;
    int x = 0, y = 0;
    int hscroll_pos = 0, vscroll_pos = 0;
  } drag;
} input;

int16_t LowSigned(LPARAM value) {
  return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(value)));
}
int16_t HighSigned(LPARAM value) {
  return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(value)));
}

int ScrollPosition(int bar) {
  return bar == SB_VERT ? display.vscroll_pos : display.hscroll_pos;
}

// A menu item's command can be given by its key only when the item can be chosen; but a close
// always closes, also when a decode has disabled its menu.
bool CanBeGiven(HWND window, UINT command) {
  if (command == CMD_EXIT) return true;
  HMENU menu = GetMenu(window);
  bool in_menu = menu != nullptr && GetMenuState(menu, command, MF_BYCOMMAND) != -1;
  return !in_menu || IsMenuCommandEnabled(menu, command);
}

// A command given by the user's hand, as a key of the key table gives it.
void GiveCommand(HWND window, UINT command) {
  if (!CanBeGiven(window, command)) return;
  // As a menu shortcut gives it: the high word of lParam says it came from a key.
  SendMessage(window, WM_COMMAND, command, MAKELPARAM(0, 1));
}

// In true colour the wheel steps through the folder while the picture fits the window, as in
// other photo viewers: a notch towards the user to the next picture, away to the previous one.
bool WheelSteps() {
  return shown_picture.true_colour && display.hscroll_max == 0 && display.vscroll_max == 0;
}

void StepByWheel(HWND window, int delta) {
  input.step_wheel_rest += delta;
  int notches = input.step_wheel_rest / WHEEL_DELTA;
  if (notches == 0) return;
  input.step_wheel_rest = 0;
  GiveCommand(window, notches < 0 ? CMD_NEXT_PICTURE : CMD_PREVIOUS_PICTURE);
}

}  // namespace

void StartInput() {
  input = InputState{};
}

void KeyPressed(HWND window, WPARAM key, LPARAM modifiers) {
  const KeyBinding* binding =
      BindingOfKey(static_cast<UINT>(key), static_cast<UINT>(modifiers), slideshow.running);
  if (binding != nullptr) GiveCommand(window, binding->command);
}

void WheelTurned(HWND window, WPARAM wParam, LPARAM point, bool sideways) {
  auto delta = static_cast<int16_t>(HIWORD(wParam));
  if (LOWORD(wParam) & MK_CONTROL) {
    if (!sideways) ZoomWheelTurned(window, delta, {LowSigned(point), HighSigned(point)});
    return;
  }
  bool horizontal = sideways || (LOWORD(wParam) & MK_SHIFT);
  if (!horizontal && WheelSteps()) {
    StepByWheel(window, delta);
    return;
  }
  input.step_wheel_rest = 0;
  int bar = horizontal ? SB_HORZ : SB_VERT;
  RECT client;
  GetClientRect(window, &client);
  int notch = (horizontal ? client.right : client.bottom) / WHEEL_SHARE;
  // Kept in 1/WHEEL_DELTA pixels, so that small turns (a touchpad's) add up.
  int& rest = horizontal ? input.sideways_wheel_rest : input.wheel_rest;
  rest += delta * notch;
  int pixels = rest / WHEEL_DELTA;
  rest -= pixels * WHEEL_DELTA;
  if (pixels == 0) return;
  // A turn away from the user scrolls up, or left with Shift; a sideways wheel scrolls the way
  // it is pushed.
  ScrollTo(window, bar, ScrollPosition(bar) + (sideways ? pixels : -pixels));
}

void MousePressed(HWND, LPARAM point) {
  input.drag = {true, LowSigned(point), HighSigned(point), display.hscroll_pos,
                display.vscroll_pos};
}

void MouseMoved(HWND window, WPARAM keys, LPARAM point) {
  if (!input.drag.active) return;
  if (!(keys & MK_LBUTTON)) {  // released where this window did not hear of it
    input.drag.active = false;
    return;
  }
  // The picture follows the pointer: the point grabbed stays under it.
  ScrollTo(window, SB_HORZ, input.drag.hscroll_pos - (LowSigned(point) - input.drag.x));
  ScrollTo(window, SB_VERT, input.drag.vscroll_pos - (HighSigned(point) - input.drag.y));
}

void MouseReleased(HWND) {
  input.drag.active = false;
}

void MouseDoubleClicked(HWND window) {
  GiveCommand(window, CMD_FULL_SCREEN);
}

void SideButtonPressed(HWND window, WPARAM wParam) {
  GiveCommand(window, HIWORD(wParam) == XBUTTON2 ? CMD_NEXT_PICTURE : CMD_PREVIOUS_PICTURE);
}
