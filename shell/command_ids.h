// SPDX-License-Identifier: MIT
// The commands of the main window: the 1.1 menu's, then the additions', each reached from the
// menu, from a key of the key table (shell/key_bindings.h) or both, and all handled by the window
// procedure's one dispatch (shell/commands.h).
#pragma once

#include "platform/window/win_types.h"

enum : UINT {
  // The 1.1 menu.
  CMD_OPEN = 101,
  CMD_REDRAW = 102,
  CMD_EXIT = 103,
  CMD_GRAY_ONLY = 201,
  CMD_HALF_SIZE = 301,
  CMD_FULL_SIZE = 302,
  CMD_AUTO_SIZE = 303,
  CMD_ABOUT = 401,
  CMD_KEYS = 402,  // Help's "&Keys...", an addition

  // The additions' menu items.
  CMD_TRUE_COLOUR = 202,
  CMD_ZOOM_TO_WINDOW = 203,  // "Fit to &window": the picture scaled to the window, or not

  // The additions' keys.
  CMD_NEXT_PICTURE = 501,
  CMD_PREVIOUS_PICTURE,
  CMD_FULL_SCREEN,  // enters full screen, or leaves it
  CMD_LEAVE_FULL_SCREEN,
  CMD_ZOOM_IN,
  CMD_ZOOM_OUT,
  CMD_ZOOM_TO_WINDOW_NOW,  // scaled to the window, whatever it was
  CMD_ACTUAL_SIZE,
  CMD_LINE_UP,
  CMD_LINE_DOWN,
  CMD_LINE_LEFT,
  CMD_LINE_RIGHT,
  CMD_PAGE_UP,
  CMD_PAGE_DOWN,
  CMD_TOP,
  CMD_BOTTOM,
  CMD_TURN_RIGHT,  // a quarter turn clockwise
  CMD_TURN_LEFT,
  CMD_MIRROR,  // left to right
  CMD_DELETE,  // to the trash
  CMD_COPY,
  CMD_INFORMATION,
  CMD_SLIDESHOW,        // starts one that stops after the last picture, or stops it
  CMD_SLIDESHOW_LOOP,   // starts one that goes on from the first picture, or stops it
  CMD_SLIDESHOW_DELAY,  // + n: n seconds a picture, n from 1 to 9
  CMD_SLIDESHOW_DELAY_LAST = CMD_SLIDESHOW_DELAY + 9,
  CMD_STOP_DECODE,  // stops the decode under way, leaving the window as a failed decode does
  CMD_SAVE_TURN,    // File's "&Save turn": the turn of the view into the file's EXIF orientation
};
