// SPDX-License-Identifier: MIT
#include "shell/progress_pump.h"

#include "platform/window/window.h"
#include "shell/captions.h"
#include "shell/shell_state.h"
#include "shell/true_colour_view.h"
#include "shell/viewer_state.h"

namespace {

// The decode that runs in the window now, if any.
Progress* decode_in_window = nullptr;

void ShowProgressInWindow(void* context, int remaining, int total) {
  HWND window = static_cast<HWND>(context);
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

}  // namespace

WindowProgress::WindowProgress(HWND window) : outer_(decode_in_window) {
  progress_.show = ShowProgressInWindow;
  progress_.context = window;
  decode_in_window = &progress_;
}

WindowProgress::~WindowProgress() {
  decode_in_window = outer_;
}

void StopDecodeInWindow() {
  if (decode_in_window != nullptr) AskToStop(decode_in_window);
}
