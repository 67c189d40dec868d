// SPDX-License-Identifier: MIT
// Delete: the shown file to the desktop's trash, after a confirmation that the user can turn
// off, and then the folder's next picture.
#pragma once

#include "platform/window/win_types.h"

void DeleteCommand(HWND window);
