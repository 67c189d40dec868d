// SPDX-License-Identifier: MIT
// The About box's dialog procedure: OK or Cancel closes it.
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "shell/shell.h"

BOOL ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}
