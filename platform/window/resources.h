// SPDX-License-Identifier: MIT
// Resources of a program: its menus and dialog templates, compiled into the program and reached
// through its instance handle.
#pragma once

#include <span>

#include "platform/window/win_types.h"

// One entry of a menu template. MF_POPUP opens a popup whose items follow it; MF_END marks the
// last entry of a popup or of the bar. `shortcut` is shown beside the text ("Ctrl+O"), or null.
struct MenuTemplateItem {
  UINT flags;
  UINT id;
  const char* text;
  const char* shortcut;
};

struct MenuResource {
  const char* name;
  std::span<const MenuTemplateItem> items;
};

// Control classes of a dialog template.
// CONTROL_TEXT: lines of text in a fixed-width font, left aligned.
enum DialogControlClass {
  CONTROL_ICON,
  CONTROL_CENTRED_TEXT,
  CONTROL_TEXT,
  CONTROL_DEFAULT_BUTTON
};

// Positions and sizes are in dialog units: a quarter of the dialog font's average character
// width across, an eighth of its height down.
struct DialogControl {
  DialogControlClass control_class;
  int id;
  const char* text;  // the text, or the icon resource's name
  int x, y, cx, cy;
};

struct DialogResource {
  const char* name;
  DWORD style;
  int x, y, cx, cy;
  std::span<const DialogControl> controls;
  // The dialog's window text (a template's CAPTION): shown in its caption with WS_CAPTION, and
  // by a window manager that titles every window whatever its style asks.
  const char* caption = nullptr;
};

struct Instance {
  std::span<const MenuResource> menus;
  std::span<const DialogResource> dialogs;
};

const MenuResource* FindMenuResource(HINSTANCE instance, const char* name);
const DialogResource* FindDialogResource(HINSTANCE instance, const char* name);
HICON LoadIcon(HINSTANCE instance, const char* name);
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
// The name an icon or cursor was loaded by.
const char* IconName(HICON icon);
const char* CursorName(HCURSOR cursor);
