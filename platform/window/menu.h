// SPDX-License-Identifier: MIT
// Menus: the menu bar made from a menu resource and the system menu, enabled, disabled and
// checked by command or by position.
#pragma once

#include "platform/window/win_types.h"

// Menu flags: how an item is named, its state, and the template flags.
enum : UINT {
  MF_BYCOMMAND = 0x0,
  MF_BYPOSITION = 0x400,
  MF_ENABLED = 0x0,
  MF_GRAYED = 0x1,
  MF_DISABLED = 0x2,
  MF_UNCHECKED = 0x0,
  MF_CHECKED = 0x8,
  MF_POPUP = 0x10,
  MF_SEPARATOR = 0x800,
  MF_END = 0x80,
};

HMENU GetMenu(HWND window);
HMENU GetSystemMenu(HWND window, BOOL revert);
// Returns the item's previous state (MF_ENABLED, MF_GRAYED, MF_DISABLED), or -1 if there is no
// such item.
int EnableMenuItem(HMENU menu, UINT item, UINT flags);
// Returns the item's previous check state (MF_CHECKED or MF_UNCHECKED), or -1.
int CheckMenuItem(HMENU menu, UINT item, UINT flags);
// The item's state flags (MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR), or -1.
int GetMenuState(HMENU menu, UINT item, UINT flags);
// Whether a command can be chosen now: its item and the popup holding it are enabled.
BOOL IsMenuCommandEnabled(HMENU menu, UINT id);
