// SPDX-License-Identifier: MIT
// The viewer's resources: menu 1 and the "AboutKestrix" dialog.
#pragma once

#include "platform/window/resources.h"

extern const Instance KESTRIX_INSTANCE;

inline constexpr char MENU_NAME[] = "#1";
inline constexpr char ABOUT_DIALOG_NAME[] = "AboutKestrix";
inline constexpr char ICON_NAME[] = "kestrix";
inline constexpr char CURSOR_NAME[] = "hand";
