// SPDX-License-Identifier: MIT
// The scale the shown picture is shown at, and how it follows the window: a picture that may be
// resampled (a true-colour one) is zoomed to the window or by steps; the 1.1 view's pictures are
// always shown as they are. The functions that set it are in shell/scale.h.
#pragma once

// A decode at full size asked by a zoom, and how its picture is to be shown: at this scale with
// this point of the picture (in the file's pixels) under this point of the client area.
struct ZoomWanted {
  bool wanted = false;
  double scale = 1.0;
  double picture_x = 0, picture_y = 0;
  int client_x = 0, client_y = 0;
};

struct ViewScale {
  bool scalable = false;          // the shown picture may be resampled
  double scale = 1.0;             // the display's shown size is the picture's at this scale
  bool zoomed_to_window = false;  // the shown picture follows the window's size
  // The next decode is at full size whatever the size option says (the actual size of a picture
  // that Auto had halved for the fit), and shown as `zoom_after_decode` says.
  bool full_size_next = false;
  ZoomWanted zoom_after_decode;
};

extern ViewScale view_scale;
