// SPDX-License-Identifier: MIT
// Help's Keys box: every key of the key table and what it does, a line each.
#pragma once

#include "platform/window/win_types.h"

inline constexpr char KEYS_DIALOG_NAME[] = "KeysKestrix";

void KeysCommand(HWND window);
