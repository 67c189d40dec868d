// The key table: every key the viewer answers, the command it gives and how the key reads in the
// menus and the manual. Adding a key takes one row here (and its line in the manual page).
#pragma once

#include "platform/window/win_types.h"
#include "platform/window/window.h"
#include "shell/command_ids.h"

// How the modifiers held must match a row's.
enum class ModifierMatch {
  EXACT,  // exactly the row's (a menu shortcut: Ctrl+O, F5)
  PLAIN,  // no Ctrl and no Alt; Shift ignored unless the row asks for it (+ is Shift+= on many
          // keyboards)
  ANY,    // whatever is held (scrolling)
};

struct KeyBinding {
  UINT key;        // virtual key
  UINT modifiers;  // MK_CONTROL, MK_SHIFT, MK_ALT
  ModifierMatch match;
  UINT command;
  const char* key_name;  // as the menus and the manual write it: "Ctrl+O"
  UINT menu_item;        // the menu item that shows key_name as its shortcut, or 0
};

// The first row that a key matches is the one it gives.
inline constexpr KeyBinding KEY_BINDINGS[] = {
    {'O', MK_CONTROL, ModifierMatch::EXACT, CMD_OPEN, "Ctrl+O", CMD_OPEN},
    {VK_F5, 0, ModifierMatch::EXACT, CMD_REDRAW, "F5", CMD_REDRAW},
    {'Q', MK_CONTROL, ModifierMatch::EXACT, CMD_EXIT, "Ctrl+Q", CMD_EXIT},
    {'W', MK_CONTROL, ModifierMatch::EXACT, CMD_EXIT, "Ctrl+W", 0},
    {VK_SPACE, 0, ModifierMatch::PLAIN, CMD_NEXT_PICTURE, "Space", 0},
    {'N', 0, ModifierMatch::PLAIN, CMD_NEXT_PICTURE, "N", 0},
    {VK_BACK, 0, ModifierMatch::PLAIN, CMD_PREVIOUS_PICTURE, "Backspace", 0},
    {'P', 0, ModifierMatch::PLAIN, CMD_PREVIOUS_PICTURE, "P", 0},
    {VK_F11, 0, ModifierMatch::PLAIN, CMD_FULL_SCREEN, "F11", 0},
    {VK_ESCAPE, 0, ModifierMatch::ANY, CMD_LEAVE_FULL_SCREEN, "Escape", 0},
    {VK_OEM_PLUS, 0, ModifierMatch::PLAIN, CMD_ZOOM_IN, "+", 0},
    {VK_OEM_MINUS, 0, ModifierMatch::PLAIN, CMD_ZOOM_OUT, "-", 0},
    {'0', 0, ModifierMatch::PLAIN, CMD_ZOOM_TO_WINDOW_NOW, "0", CMD_ZOOM_TO_WINDOW},
    {'1', 0, ModifierMatch::PLAIN, CMD_ACTUAL_SIZE, "1", 0},
    {VK_UP, 0, ModifierMatch::ANY, CMD_LINE_UP, "Up", 0},
    {VK_DOWN, 0, ModifierMatch::ANY, CMD_LINE_DOWN, "Down", 0},
    {VK_LEFT, 0, ModifierMatch::ANY, CMD_LINE_LEFT, "Left", 0},
    {VK_RIGHT, 0, ModifierMatch::ANY, CMD_LINE_RIGHT, "Right", 0},
    {VK_PRIOR, 0, ModifierMatch::ANY, CMD_PAGE_UP, "Page Up", 0},
    {VK_NEXT, 0, ModifierMatch::ANY, CMD_PAGE_DOWN, "Page Down", 0},
    {VK_HOME, 0, ModifierMatch::ANY, CMD_TOP, "Home", 0},
    {VK_END, 0, ModifierMatch::ANY, CMD_BOTTOM, "End", 0},
};

// The first row that the key with these modifiers matches, or null.
const KeyBinding* BindingOfKey(UINT key, UINT modifiers);

// The key name that the menu item shows as its shortcut, or null.
constexpr const char* ShortcutOfMenuItem(UINT item) {
  for (const KeyBinding& row : KEY_BINDINGS)
    if (row.menu_item == item) return row.key_name;
  return nullptr;
}
