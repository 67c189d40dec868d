// SPDX-License-Identifier: MIT
// The options that the viewer adds to the 1.1 window: the true-colour view, its fit to the window,
// the Delete confirmation and the slideshow's delay, as the menus, the keys, the remembered
// choices and the command line set them. The additions keep their own state beside their code.
#pragma once

#include <cstdint>

struct ViewerState {
  uint8_t true_colour_option = 0;     // "&True colour" is checked
  uint8_t zoom_to_window_option = 1;  // "Fit to &window" is checked: a new picture is fitted
  bool confirm_delete = true;         // Delete asks before it moves the file to the trash
  int slideshow_delay = 5;            // seconds a picture, the last chosen in a slideshow
};

extern ViewerState viewer;
