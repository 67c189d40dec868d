// SPDX-License-Identifier: MIT
// The user's actions, as a backend reports them to the window layer. Each becomes the message a
// window procedure expects; input for a window that is disabled by a modal dialog is dropped.
#pragma once

#include <string>
#include <vector>

#include "platform/window/win_types.h"

// A menu item chosen: WM_COMMAND (or WM_SYSCOMMAND for the system menu), if it can be chosen.
// Returns whether it could.
bool UserChoseMenuItem(HWND window, UINT id);
void UserPressedKey(HWND window, UINT virtual_key, UINT modifiers);
// `delta` in WHEEL_DELTA units per notch; positive is away from the user (or to the right).
// The pointer stands at the client area's centre, or at (x, y) in client coordinates.
void UserTurnedWheel(HWND window, int delta, UINT modifiers, bool sideways);
void UserTurnedWheelAt(HWND window, int delta, UINT modifiers, bool sideways, int x, int y);
// The left mouse button pressed, the mouse moved while a button is held, and the button
// released, at (x, y) in client coordinates (beyond the client area while the button is held);
// `keys` as WM_MOUSEMOVE's wParam.
void UserPressedMouse(HWND window, int x, int y, UINT keys);
void UserMovedMouse(HWND window, int x, int y, UINT keys);
void UserReleasedMouse(HWND window, int x, int y, UINT keys);
// The left button's second press of a double click (the first came as UserPressedMouse).
void UserDoubleClicked(HWND window, int x, int y, UINT keys);
// A side button pressed: the back button (the fourth) or the forward one (the fifth).
void UserPressedSideButton(HWND window, bool forward, int x, int y, UINT keys);
// A scroll bar was clicked or its thumb dragged or released.
void UserScrolled(HWND window, int bar, WPARAM code, int thumb);
// Files dropped: WM_DROPFILES, if the window accepts files. Returns whether it did.
bool UserDroppedFiles(HWND window, const std::vector<std::string>& paths);
// The frame's close button or the window manager's close request: the system menu's Close, or,
// while that is disabled, WM_CLOSE, for the window procedure to decide. Dropped while a modal
// dialog of the window runs. Returns whether it was taken.
bool UserAskedToClose(HWND window);
// The session or a signal (SIGTERM, SIGINT, SIGHUP) asks the program to end: every modal dialog
// ends as by its Cancel, and every top-level window gets WM_CLOSE.
void UserAskedToQuit();
void UserFocusedWindow(HWND window);
// The user or the window manager moved or sized the frame; the size is the frame's, as
// GetWindowRect gives it. A size that answers one of the program's own requests (MoveWindow, or
// the first showing) other than the latest is the window manager catching up with requests it
// has not yet read, and changes nothing: the answer to the latest follows.
void UserMovedWindow(HWND window, int x, int y);
void UserResizedWindow(HWND window, int width, int height);
void UserMinimised(HWND window, bool minimised);
void UserMaximised(HWND window, bool maximised);
void UserPressedDialogButton(HWND dialog, int id);
