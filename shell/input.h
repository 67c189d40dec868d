// Keys and the mouse wheel, turned into the scroll bars' own messages.
#pragma once

#include "platform/window/win_types.h"

void KeyPressed(HWND window, WPARAM key);
void WheelTurned(HWND window, WPARAM wParam, bool sideways);
