// SPDX-License-Identifier: MIT
// The key table: every key the viewer answers, the command it gives, how the key reads in the
// menus and the Keys box, and what it does. Adding a key takes one row here (and its line in the
// manual page and the README's table).
#pragma once

#include <string>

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

// When a row holds.
enum class KeyWhen { ALWAYS, SLIDESHOW };

struct KeyBinding {
  UINT key;        // virtual key
  UINT modifiers;  // MK_CONTROL, MK_SHIFT, MK_ALT
  ModifierMatch match;
  UINT command;
  const char* key_name;  // as the menus and the Keys box write it: "Ctrl+O"
  UINT menu_item;        // the menu item that shows key_name as its shortcut, or 0
  const char* does;      // for the Keys box; rows in a row that do the same share its line
  KeyWhen when = KeyWhen::ALWAYS;
};

// The first row that a key matches is the one it gives.
inline constexpr KeyBinding KEY_BINDINGS[] = {
    {'O', MK_CONTROL, ModifierMatch::EXACT, CMD_OPEN, "Ctrl+O", CMD_OPEN, "open a file"},
    {VK_F5, 0, ModifierMatch::EXACT, CMD_REDRAW, "F5", CMD_REDRAW,
     "decode the file again with the options of now"},
    {'Q', MK_CONTROL, ModifierMatch::EXACT, CMD_EXIT, "Ctrl+Q", CMD_EXIT, "close the window"},
    {'W', MK_CONTROL, ModifierMatch::EXACT, CMD_EXIT, "Ctrl+W", 0, "close the window"},
    {'C', MK_CONTROL, ModifierMatch::EXACT, CMD_COPY, "Ctrl+C", 0,
     "copy the picture, and its file's path"},
    {'S', MK_CONTROL, ModifierMatch::EXACT, CMD_SAVE_TURN, "Ctrl+S", CMD_SAVE_TURN,
     "save the turn of the view into the file (its EXIF orientation)"},
    {VK_SPACE, 0, ModifierMatch::PLAIN, CMD_NEXT_PICTURE, "Space", 0,
     "the next picture of the folder"},
    {'N', 0, ModifierMatch::PLAIN, CMD_NEXT_PICTURE, "N", 0, "the next picture of the folder"},
    {VK_BACK, 0, ModifierMatch::PLAIN, CMD_PREVIOUS_PICTURE, "Backspace", 0,
     "the previous picture of the folder"},
    {'P', 0, ModifierMatch::PLAIN, CMD_PREVIOUS_PICTURE, "P", 0,
     "the previous picture of the folder"},
    {VK_RIGHT, 0, ModifierMatch::ANY, CMD_LINE_RIGHT, "Right", 0,
     "the next picture, or scroll right where the picture is wider than the window"},
    {VK_LEFT, 0, ModifierMatch::ANY, CMD_LINE_LEFT, "Left", 0,
     "the previous picture, or scroll left where the picture is wider than the window"},
    {VK_UP, 0, ModifierMatch::ANY, CMD_LINE_UP, "Up", 0, "scroll up"},
    {VK_DOWN, 0, ModifierMatch::ANY, CMD_LINE_DOWN, "Down", 0, "scroll down"},
    {VK_PRIOR, 0, ModifierMatch::ANY, CMD_PAGE_UP, "Page Up", 0, "scroll up a quarter window"},
    {VK_NEXT, 0, ModifierMatch::ANY, CMD_PAGE_DOWN, "Page Down", 0, "scroll down a quarter window"},
    {VK_HOME, 0, ModifierMatch::ANY, CMD_TOP, "Home", 0, "scroll to the top"},
    {VK_END, 0, ModifierMatch::ANY, CMD_BOTTOM, "End", 0, "scroll to the bottom"},
    {VK_F11, 0, ModifierMatch::PLAIN, CMD_FULL_SCREEN, "F11", 0, "full screen, or back"},
    {VK_ESCAPE, 0, ModifierMatch::ANY, CMD_LEAVE_FULL_SCREEN, "Escape", 0, "leave full screen"},
    {VK_OEM_PLUS, 0, ModifierMatch::PLAIN, CMD_ZOOM_IN, "+", 0, "zoom in (true colour)"},
    {VK_OEM_MINUS, 0, ModifierMatch::PLAIN, CMD_ZOOM_OUT, "-", 0, "zoom out (true colour)"},
    // While a slideshow runs the digits set its delay; otherwise 0 and 1 zoom.
    {'1', 0, ModifierMatch::PLAIN, CMD_SLIDESHOW_DELAY + 1, "1", 0,
     "in a slideshow: 1 to 9 seconds a picture", KeyWhen::SLIDESHOW},
    {'2', 0, ModifierMatch::PLAIN, CMD_SLIDESHOW_DELAY + 2, "2", 0,
     "in a slideshow: 1 to 9 seconds a picture", KeyWhen::SLIDESHOW},
    {'3', 0, ModifierMatch::PLAIN, CMD_SLIDESHOW_DELAY + 3, "3", 0,
     "in a slideshow: 1 to 9 seconds a picture", KeyWhen::SLIDESHOW},
    {'4', 0, ModifierMatch::PLAIN, CMD_SLIDESHOW_DELAY + 4, "4", 0,
     "in a slideshow: 1 to 9 seconds a picture", KeyWhen::SLIDESHOW},
    {'5', 0, ModifierMatch::PLAIN, CMD_SLIDESHOW_DELAY + 5, "5", 0,
     "in a slideshow: 1 to 9 seconds a picture", KeyWhen::SLIDESHOW},
    {'6', 0, ModifierMatch::PLAIN, CMD_SLIDESHOW_DELAY + 6, "6", 0,
     "in a slideshow: 1 to 9 seconds a picture", KeyWhen::SLIDESHOW},
    {'7', 0, ModifierMatch::PLAIN, CMD_SLIDESHOW_DELAY + 7, "7", 0,
     "in a slideshow: 1 to 9 seconds a picture", KeyWhen::SLIDESHOW},
    {'8', 0, ModifierMatch::PLAIN, CMD_SLIDESHOW_DELAY + 8, "8", 0,
     "in a slideshow: 1 to 9 seconds a picture", KeyWhen::SLIDESHOW},
    {'9', 0, ModifierMatch::PLAIN, CMD_SLIDESHOW_DELAY + 9, "9", 0,
     "in a slideshow: 1 to 9 seconds a picture", KeyWhen::SLIDESHOW},
    {'0', 0, ModifierMatch::PLAIN, CMD_ZOOM_TO_WINDOW_NOW, "0", CMD_ZOOM_TO_WINDOW,
     "fit the picture into the window (true colour)"},
    {'1', 0, ModifierMatch::PLAIN, CMD_ACTUAL_SIZE, "1", 0,
     "the picture at its actual size, the file's pixels (true colour)"},
    {'R', MK_SHIFT, ModifierMatch::PLAIN, CMD_TURN_LEFT, "Shift+R", 0,
     "turn the picture a quarter anticlockwise"},
    {'R', 0, ModifierMatch::PLAIN, CMD_TURN_RIGHT, "R", 0, "turn the picture a quarter clockwise"},
    {'M', 0, ModifierMatch::PLAIN, CMD_MIRROR, "M", 0, "mirror the picture left to right"},
    {VK_DELETE, 0, ModifierMatch::EXACT, CMD_DELETE, "Delete", 0,
     "move the file to the trash, then show the next"},
    {'I', 0, ModifierMatch::PLAIN, CMD_INFORMATION, "I", 0,
     "show or hide the file's information and its camera's details"},
    {'S', MK_SHIFT, ModifierMatch::PLAIN, CMD_SLIDESHOW_LOOP, "Shift+S", 0,
     "start a slideshow that goes round the folder, or stop it"},
    {'S', 0, ModifierMatch::PLAIN, CMD_SLIDESHOW, "S", 0,
     "start a slideshow to the folder's last picture, or stop it"},
    {VK_OEM_PERIOD, MK_CONTROL, ModifierMatch::EXACT, CMD_STOP_DECODE, "Ctrl+.", 0,
     "stop a long decode"},
    {VK_PAUSE, 0, ModifierMatch::ANY, CMD_STOP_DECODE, "Pause", 0, "stop a long decode"},
};

// The first row that the key with these modifiers matches, or null. The SLIDESHOW rows hold only
// while a slideshow runs.
const KeyBinding* BindingOfKey(UINT key, UINT modifiers, bool slideshow_running = false);

// The key name that the menu item shows as its shortcut, or null.
constexpr const char* ShortcutOfMenuItem(UINT item) {
  for (const KeyBinding& row : KEY_BINDINGS)
    if (row.menu_item == item) return row.key_name;
  return nullptr;
}

// Every key and what it does, a line each: "Space, N   the next picture of the folder".
std::string KeyList();
