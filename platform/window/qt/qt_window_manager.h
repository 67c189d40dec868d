// SPDX-License-Identifier: MIT
// Whether a window manager (on Wayland, the compositor) looks after the windows. Apart from the
// other backend headers: its file includes Xlib, whose names clash with the window layer's.
#pragma once

bool WindowManagerRunning();
