// SPDX-License-Identifier: MIT
// The desktop's clipboard.
#pragma once

#include "platform/window/win_types.h"

// Puts a picture (a packed bitmap block of 8 or 24 bits) on the clipboard as an image, with its
// file's path as text and as the file's address. False when the clipboard cannot take it.
BOOL SetClipboardPicture(HGLOBAL picture, const char* path);
