// SPDX-License-Identifier: MIT
// Qt's keys and modifiers as the window layer's virtual keys.
#include "platform/window/qt/qt_backend.h"

// Letters, digits and F1 to F12 run consecutively in both numberings, so an offset is enough:
// Qt::Key_C is 2 past Key_A and gives 'A' + 2, which is 'C'.
UINT VirtualKeyOf(int qt_key) {
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return 'A' + (qt_key - Qt::Key_A);
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return '0' + (qt_key - Qt::Key_0);
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) return VK_F1 + (qt_key - Qt::Key_F1);
  switch (qt_key) {
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    // The main Return key and the keypad's Enter are separate keys in Qt but become one here.
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Pause:
      return VK_PAUSE;
    case Qt::Key_Period:
      return VK_OEM_PERIOD;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_Backspace:
      return VK_BACK;
    // Qt names the key by the character typed, so Shift can change it; both characters map to one
    // virtual key.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      return VK_OEM_PLUS;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      return VK_OEM_MINUS;
    // Zero means no counterpart: TopLevelWidget::keyPressEvent then leaves the event to QWidget.
    default:
      return 0;
  }
}

// Mouse buttons are not included; ClientWidget's press and move handlers add MK_LBUTTON
// themselves.
UINT ModifiersOf(Qt::KeyboardModifiers modifiers) {
  UINT result = 0;
  if (modifiers & Qt::ShiftModifier) result |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) result |= MK_CONTROL;
  if (modifiers & Qt::AltModifier) result |= MK_ALT;
  return result;
}
