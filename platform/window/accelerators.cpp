// Keyboard accelerators: a key with its modifiers becomes a menu command.
#include "platform/window/menu.h"
#include "platform/window/window.h"

namespace {

UINT ModifiersOf(BYTE flags) {
  UINT modifiers = 0;
  if (flags & FCONTROL) modifiers |= MK_CONTROL;
  if (flags & FSHIFT) modifiers |= MK_SHIFT;
  if (flags & FALT) modifiers |= MK_ALT;
  return modifiers;
}

}  // namespace

BOOL TranslateAccelerator(HWND window, HACCEL table, const MSG* message) {
  if (table == nullptr || message == nullptr || message->message != WM_KEYDOWN) return FALSE;
  UINT modifiers = static_cast<UINT>(message->lParam) & (MK_SHIFT | MK_CONTROL | MK_ALT);
  for (const ACCEL& entry : table->entries) {
    if (entry.key != message->wParam || ModifiersOf(entry.fVirt) != modifiers) continue;
    HMENU menu = GetMenu(window);
    bool in_menu = menu != nullptr && GetMenuState(menu, entry.cmd, MF_BYCOMMAND) != -1;
    if (!in_menu || IsMenuCommandEnabled(menu, entry.cmd))
      SendMessage(window, WM_COMMAND, entry.cmd, MAKELPARAM(0, 1));
    return TRUE;
  }
  return FALSE;
}
