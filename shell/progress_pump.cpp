// SPDX-License-Identifier: MIT
// The progress pump: called by the decoder after each MCU row but the last, it shows the
// percentage in the caption every 64 output lines and serves every queued message, so the
// window stays alive during a long decode.
#include "platform/core/progress.h"

#include "platform/window/window.h"
#include "shell/captions.h"
#include "shell/read_ahead.h"
#include "shell/shell_state.h"
#include "shell/true_colour_view.h"
#include "shell/viewer_state.h"

void ProgressPump(HWND window, int remaining, int total) {
  // A picture read ahead, off the window's thread: nothing to show or serve.
  if (window == nullptr) {
    ReadAheadProgress(remaining, total);
    return;
  }
  int done = total - remaining;
  if (done % 64 == 0) {
    int percent = static_cast<int>(static_cast<long>(done) * 100 / total);
    if (viewer.shown.true_colour)
      FormatTrueColourProgressCaption(percent);
    else
      FormatProgressCaption(percent);
    SetWindowText(window, shell.caption.c_str());
  }
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    // The quit message belongs to the message loop: it goes back for GetMessage to find, and
    // the rest of the queue waits for the next call.
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
}
