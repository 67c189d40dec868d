// SPDX-License-Identifier: MIT
#include "shell/resources.h"

#include <algorithm>
#include <string>

#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/window.h"
#include "shell/key_bindings.h"
#include "shell/keys_box.h"
#include "shell/shell_state.h"

namespace {

// Each item shows the key that the key table gives it.
const MenuTemplateItem MAIN_MENU[] = {
    {MF_POPUP, 0, "&File", nullptr},
    {0, CMD_OPEN, "&Open...", ShortcutOfMenuItem(CMD_OPEN)},
    {0, CMD_REDRAW, "&Redraw", ShortcutOfMenuItem(CMD_REDRAW)},
    {0, CMD_SAVE_TURN, "&Save turn", ShortcutOfMenuItem(CMD_SAVE_TURN)},
    {MF_SEPARATOR, 0, nullptr, nullptr},
    {MF_END, CMD_EXIT, "E&xit", ShortcutOfMenuItem(CMD_EXIT)},
    {MF_POPUP, 0, "&Display", nullptr},
    {0, CMD_GRAY_ONLY, "&Gray only", ShortcutOfMenuItem(CMD_GRAY_ONLY)},
    {MF_SEPARATOR, 0, nullptr, nullptr},
    {0, CMD_HALF_SIZE, "&Half size", ShortcutOfMenuItem(CMD_HALF_SIZE)},
    {0, CMD_FULL_SIZE, "&Full size", ShortcutOfMenuItem(CMD_FULL_SIZE)},
    {MF_CHECKED, CMD_AUTO_SIZE, "&Auto", ShortcutOfMenuItem(CMD_AUTO_SIZE)},
    {MF_SEPARATOR, 0, nullptr, nullptr},
    {0, CMD_TRUE_COLOUR, "&True colour", ShortcutOfMenuItem(CMD_TRUE_COLOUR)},
    {MF_END | MF_GRAYED, CMD_ZOOM_TO_WINDOW, "Fit to &window",
     ShortcutOfMenuItem(CMD_ZOOM_TO_WINDOW)},
    {MF_POPUP | MF_END, 0, "&Help", nullptr},
    {0, CMD_KEYS, "&Keys...", ShortcutOfMenuItem(CMD_KEYS)},
    {MF_END, CMD_ABOUT, "&About Kestrix...", ShortcutOfMenuItem(CMD_ABOUT)},
};

const DialogControl ABOUT_CONTROLS[] = {
    {CONTROL_ICON, -1, ICON_NAME, 17, 9, 13, 13},
    {CONTROL_CENTRED_TEXT, -1, "Kestrix   version 1.1", 39, 12, 91, 8},
    {CONTROL_DEFAULT_BUTTON, IDOK, "OK", 68, 69, 32, 14},
};

// The Keys box: the key table's list in fixed columns, sized to it in dialog units (a quarter
// of a character across, an eighth of a line down).
const std::string KEY_LIST = KeyList();
constexpr int KEYS_MARGIN = 8, KEYS_BUTTON_WIDTH = 32, KEYS_BUTTON_HEIGHT = 14;

int LongestLine(const std::string& text) {
  size_t longest = 0, start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  return static_cast<int>(longest);
}

const int KEYS_TEXT_WIDTH = 4 * (LongestLine(KEY_LIST) + 1);
const int KEYS_TEXT_HEIGHT =
    8 * static_cast<int>(std::count(KEY_LIST.begin(), KEY_LIST.end(), '\n'));
const int KEYS_WIDTH = KEYS_TEXT_WIDTH + 2 * KEYS_MARGIN;
const int KEYS_HEIGHT = KEYS_TEXT_HEIGHT + 3 * KEYS_MARGIN + KEYS_BUTTON_HEIGHT;

const DialogControl KEYS_CONTROLS[] = {
    {CONTROL_TEXT, -1, KEY_LIST.c_str(), KEYS_MARGIN, KEYS_MARGIN, KEYS_TEXT_WIDTH,
     KEYS_TEXT_HEIGHT},
    {CONTROL_DEFAULT_BUTTON, IDOK, "OK", (KEYS_WIDTH - KEYS_BUTTON_WIDTH) / 2,
     KEYS_HEIGHT - KEYS_MARGIN - KEYS_BUTTON_HEIGHT, KEYS_BUTTON_WIDTH, KEYS_BUTTON_HEIGHT},
};

const MenuResource MENUS[] = {{MENU_NAME, MAIN_MENU}};
const DialogResource DIALOGS[] = {
    {ABOUT_DIALOG_NAME, WS_POPUP | WS_DLGFRAME, 12, 17, 169, 93, ABOUT_CONTROLS, "About Kestrix"},
    {KEYS_DIALOG_NAME, WS_POPUP | WS_DLGFRAME, 12, 17, KEYS_WIDTH, KEYS_HEIGHT, KEYS_CONTROLS,
     "Keys"}};

}  // namespace

const Instance KESTRIX_INSTANCE = {MENUS, DIALOGS};
