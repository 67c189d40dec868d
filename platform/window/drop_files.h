// SPDX-License-Identifier: MIT
// Files dropped on a window from a file manager.
#pragma once

#include "platform/window/win_types.h"

void DragAcceptFiles(HWND window, BOOL accept);
// Copies the path of dropped file `index` into `buffer` (at most size - 1 bytes and a NUL) and
// returns its length; with a null buffer only returns the length. Index 0xFFFFFFFF gives the
// number of files.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
// Releases the drop. The window layer also releases it once WM_DROPFILES has been dispatched.
void DragFinish(HDROP drop);
// Test and leak hook: drops not yet released.
long DropsInUse();
