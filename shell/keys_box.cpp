// SPDX-License-Identifier: MIT
#include "shell/keys_box.h"

#include "platform/window/dialog.h"
#include "shell/shell_state.h"

// The box closes as the About box does, with OK or Escape.
void KeysCommand(HWND window) {
  DialogBox(shell.instance, KEYS_DIALOG_NAME, window, shell.about_proc);
}
