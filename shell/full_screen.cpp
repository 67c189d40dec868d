// Full screen: the picture alone on the black screen, centred where it is smaller and scrolled
// by the same keys, wheel and drags where it is larger. The window layer keeps the window's own
// rectangle meanwhile; a picture decoded in full screen gets its window fitted on the way out.
#include "platform/window/paint.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "shell/display.h"

namespace {

void EnterFullScreen(HWND window) {
  SetFullScreen(window, TRUE);
  UpdateWindow(window);
}

}  // namespace

void ToggleFullScreen(HWND window) {
  if (IsFullScreen(window))
    LeaveFullScreen(window);
  else
    EnterFullScreen(window);
}

void LeaveFullScreen(HWND window) {
  if (!IsFullScreen(window)) return;
  SetFullScreen(window, FALSE);
  if (display.fit_after_full_screen && display.image != nullptr) FitWindowToImage(window);
  display.fit_after_full_screen = false;
  UpdateWindow(window);
}

void ShowInFullScreen(HWND window) {
  TakeShownSize();
  display.fit_after_full_screen = true;
  ResetScrollPositions(window);
  // The scroll ranges of the new picture on the whole screen, as WM_SIZE sets them.
  RECT client;
  GetClientRect(window, &client);
  SendMessage(window, WM_SIZE, SIZE_RESTORED,
              MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}
