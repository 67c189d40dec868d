// SPDX-License-Identifier: MIT
// The user's actions, turned into messages for the window they were aimed at.
#include <algorithm>

#include "platform/window/backend.h"
#include "platform/window/menu.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/user_input.h"
#include "platform/window/window_records.h"

namespace {

// The window, if it exists and takes input now.
Window* InputWindow(HWND window) {
  Window* record = FindWindowRecord(window);
  return record != nullptr && record->enabled ? record : nullptr;
}

// Clamps before narrowing, so a far coordinate stops at the edge instead of wrapping round to the
// other sign: 40000 becomes 32767. A value of -5 becomes 0xFFFB, which a cast to int16_t turns
// back into -5.
WORD Signed16(int value) {
  return static_cast<WORD>(static_cast<int16_t>(std::clamp(value, -32768, 32767)));
}

void PostMouse(HWND window, UINT message, int x, int y, UINT keys) {
  if (InputWindow(window) == nullptr) return;
  PostMessage(window, message, keys, MAKELPARAM(Signed16(x), Signed16(y)));
}

// Sorts out a size from the window manager against the sizes asked of it. The answer to the
// latest request ends the wait. An answer to an earlier one (a window manager that mapped the
// window with its first size after the program had already sized it anew) is stale: the
// answer to the latest request is still to come. Any other size is the window manager's own.
bool AnswersAnEarlierRequest(Window* record, int width, int height) {
  auto& asked = record->asked_sizes;
  // The oldest equal entry is taken, so when one size was asked twice, its first answer still
  // counts as an earlier one.
  auto answered = std::find(asked.begin(), asked.end(), std::pair{width, height});
  if (answered == asked.end()) {
    asked.clear();
    return false;
  }
  // Worked out before the erase, which invalidates the iterator. With 640x480 and then 800x600
  // asked, an answer of 640x480 leaves 800x600 waiting and returns true, while 800x600 empties the
  // list and returns false.
  bool latest = answered + 1 == asked.end();
  asked.erase(asked.begin(), answered + 1);
  return !latest;
}

}  // namespace

bool UserChoseMenuItem(HWND window, UINT id) {
  Window* record = InputWindow(window);
  if (record == nullptr) return false;
  // The system menu is searched first, so an id found there goes out as WM_SYSCOMMAND even if the
  // window's own menu has it too.
  if (GetMenuState(record->system_menu, id, MF_BYCOMMAND) != -1) {
    if (!IsMenuCommandEnabled(record->system_menu, id)) return false;
    return PostMessage(window, WM_SYSCOMMAND, id, 0);
  }
  if (!IsMenuCommandEnabled(record->menu, id)) return false;
  return PostMessage(window, WM_COMMAND, id, 0);
}

void UserPressedKey(HWND window, UINT virtual_key, UINT modifiers) {
  if (InputWindow(window) != nullptr) PostMessage(window, WM_KEYDOWN, virtual_key, modifiers);
}

void UserTurnedWheel(HWND window, int delta, UINT modifiers, bool sideways) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr) return;
  // Whether the window is enabled is left to UserTurnedWheelAt; the record is needed here just for
  // the centre.
  UserTurnedWheelAt(window, delta, modifiers, sideways, record->client_width / 2,
                    record->client_height / 2);
}

void UserTurnedWheelAt(HWND window, int delta, UINT modifiers, bool sideways, int x, int y) {
  if (InputWindow(window) == nullptr || delta == 0) return;
  // The delta travels in the high word as a signed 16-bit value: -120 is sent as 0xFF88.
  PostMessage(window, sideways ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
              MAKEWPARAM(static_cast<WORD>(modifiers), Signed16(delta)),
              MAKELPARAM(Signed16(x), Signed16(y)));
}

void UserPressedMouse(HWND window, int x, int y, UINT keys) {
  PostMouse(window, WM_LBUTTONDOWN, x, y, keys);
}

void UserMovedMouse(HWND window, int x, int y, UINT keys) {
  PostMouse(window, WM_MOUSEMOVE, x, y, keys);
}

void UserReleasedMouse(HWND window, int x, int y, UINT keys) {
  PostMouse(window, WM_LBUTTONUP, x, y, keys);
}

void UserDoubleClicked(HWND window, int x, int y, UINT keys) {
  PostMouse(window, WM_LBUTTONDBLCLK, x, y, keys);
}

void UserPressedSideButton(HWND window, bool forward, int x, int y, UINT keys) {
  PostMouse(window, WM_XBUTTONDOWN, x, y,
            MAKEWPARAM(static_cast<WORD>(keys), forward ? XBUTTON2 : XBUTTON1));
}

void UserScrolled(HWND window, int bar, WPARAM code, int thumb) {
  if (InputWindow(window) == nullptr) return;
  PostMessage(window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, code,
              MAKELPARAM(static_cast<WORD>(thumb), 0));
}

bool UserAskedToClose(HWND window) {
  Window* record = InputWindow(window);
  if (record == nullptr) return false;
  if (IsMenuCommandEnabled(record->system_menu, SC_CLOSE))
    return PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  return PostMessage(window, WM_CLOSE, 0, 0);
}

void UserAskedToQuit() {
  window_system.quit_asked = true;
  BackendEndModalDialogs();
  // The messages are queued, not sent, so no window procedure runs and changes the list during the
  // loop.
  for (Window* record : window_system.windows) {
    // Disabled windows are not passed over, so the owner of a modal dialog gets its WM_CLOSE too.
    // An owned window that is no dialog gets nothing, as DestroyWindow takes it down with its
    // owner.
    if (record->dialog != nullptr)
      PostMessage(record, WM_COMMAND, 2 /* IDCANCEL */, 0);
    else if (record->owner == nullptr)
      PostMessage(record, WM_CLOSE, 0, 0);
  }
}

void UserFocusedWindow(HWND window) {
  if (FindWindowRecord(window) != nullptr) PostMessage(window, WM_SETFOCUS, 0, 0);
}

void UserMovedWindow(HWND window, int x, int y) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr) return;
  RECT& rect = record->rect;
  // The new rectangle is built whole before it is assigned, so the old edges still give the size:
  // {10, 10, 110, 60} moved to (30, 40) becomes {30, 40, 130, 90}.
  rect = {x, y, x + (rect.right - rect.left), y + (rect.bottom - rect.top)};
}

void UserResizedWindow(HWND window, int width, int height) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr) return;
  int inner_width, inner_height;
  // The frame's size is turned into an inner size, the form in which the requests are remembered
  // and compared.
  InnerSizeOf(record, std::max(width, 0), std::max(height, 0), &inner_width, &inner_height);
  WindowManagerResized(window, inner_width, inner_height);
}

void WindowManagerResized(HWND window, int width, int height) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr) return;
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Leaving before the record is touched keeps the size the program asked for last.
  if (AnswersAnEarlierRequest(record, width, height)) return;
  record->inner_width = width;
  record->inner_height = height;
  RefreshClientSize(window, false);
}

void UserMaximised(HWND window, bool maximised) {
  // Just the flag changes here; while it is set, SetWindowRectangle leaves the window's place and
  // size alone.
  if (Window* record = FindWindowRecord(window)) record->zoomed = maximised;
}

void UserMinimised(HWND window, bool minimised) {
  Window* record = FindWindowRecord(window);
  // ShowWindow sets this flag itself, so a backend's report of the same change ends here without a
  // second WM_SIZE.
  if (record == nullptr || record->iconic == minimised) return;
  record->iconic = minimised;
  RefreshClientSize(window, true);
}

void UserPressedDialogButton(HWND dialog, int id) {
  if (FindWindowRecord(dialog) != nullptr) PostMessage(dialog, WM_COMMAND, id, 0);
}
