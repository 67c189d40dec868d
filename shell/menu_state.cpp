// SPDX-License-Identifier: MIT
#include "shell/menu_state.h"

#include "platform/window/menu.h"
#include "platform/window/window.h"
#include "shell/shell_state.h"
#include "shell/viewer_state.h"

namespace {

// Kept between calls, so that an UpdateMenus made for another reason during a decode leaves the
// menus disabled.
bool decoding = false;

void Check(UINT item, bool checked) {
  CheckMenuItem(shell.main_menu, item, checked ? MF_CHECKED : MF_UNCHECKED);
}

}  // namespace

void UpdateMenus() {
  // Auto outranks half_option, so exactly one of the three size items is checked: with both set,
  // only Auto is.
  bool half = !shell.auto_option && shell.half_option;
  Check(CMD_GRAY_ONLY, shell.grey_option);
  Check(CMD_HALF_SIZE, half);
  Check(CMD_FULL_SIZE, !shell.auto_option && !shell.half_option);
  Check(CMD_AUTO_SIZE, shell.auto_option);
  Check(CMD_TRUE_COLOUR, viewer.true_colour_option);
  Check(CMD_ZOOM_TO_WINDOW, viewer.zoom_to_window_option);
  // The 1.1 view's pixels are never resampled.
  EnableMenuItem(shell.main_menu, CMD_ZOOM_TO_WINDOW,
                 viewer.true_colour_option ? MF_ENABLED : MF_GRAYED);
  // During a decode nothing may start another or end the window: disabled, not greyed.
  UINT decode_state = decoding ? MF_DISABLED : MF_ENABLED;
  EnableMenuItem(shell.system_menu, SC_CLOSE, decode_state);
  // File and Display are reached by their places in the menu bar, 0 and 1; a menu put before them
  // would shift these.
  EnableMenuItem(shell.main_menu, 0, MF_BYPOSITION | decode_state);
  EnableMenuItem(shell.main_menu, 1, MF_BYPOSITION | decode_state);
}

void MenusDuringDecode(bool decode_runs) {
  // Set first, since UpdateMenus reads it.
  decoding = decode_runs;
  UpdateMenus();
}
