// SPDX-License-Identifier: MIT
// What the program asks of the window manager (on Wayland, the compositor): whether one looks
// after the windows, and the frame it gives a window. Apart from the other backend headers: its
// file includes Xlib, whose names clash with the window layer's.
#pragma once

class QWidget;

bool WindowManagerRunning();

// The frame around a top-level window in the screen's pixels, as an X window manager announces
// it (_NET_FRAME_EXTENTS): exact at any scale, where Qt's logical frame is rounded. False where
// there is none to read (no X, or no frame announced yet).
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};
bool AnnouncedFrameExtents(QWidget* top_level, FrameExtents* extents);
