// SPDX-License-Identifier: MIT
// The state of what the viewer adds to the 1.1 window: the true-colour view and its scale, the
// picture's own turn, full screen's memory, the decode under way and the file waiting for it, the
// slideshow, the information panel, the wheel and the drag.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ViewerState {
  uint8_t true_colour_option = 0;     // "&True colour" is checked
  uint8_t zoom_to_window_option = 1;  // "Fit to &window" is checked: a new picture is fitted
  bool zoomed_to_window = false;      // the shown picture follows the window's size
  bool confirm_delete = true;         // Delete asks before it moves the file to the trash
  // Where the open dialog starts: the folder of `path`, or empty.
  std::string open_folder;
  // The direction of the last step through the folder (1 after an open or a drop), which the
  // read-ahead follows.
  int last_step = 1;
  // The picture's place in its folder for the true-colour caption, "(5/20)", or empty.
  std::string place;
  // The next decode is at full size whatever the size option says (the actual size of a picture
  // that Auto had halved for the fit), and shown in the window as it stands at this scale with
  // this point of the picture (in the file's pixels) under this point of the client area.
  bool full_size_next = false;
  struct ZoomAfterDecode {
    bool wanted = false;
    double scale = 1.0;
    double picture_x = 0, picture_y = 0;
    int client_x = 0, client_y = 0;
  } zoom_after_decode;

  // The shown picture may be resampled (a true-colour one), and the scale it is shown at: the
  // display's shown size is its size at that scale. The 1.1 view's pictures are always shown as
  // they are.
  bool scalable = false;
  double scale = 1.0;
  // What the true-colour caption and the information panel tell of the shown file.
  struct Shown {
    bool true_colour = false;   // the picture, or the failure, is the true-colour view's
    bool half_by_auto = false;  // decoded at half size by the automatic rule
    bool half = false;          // decoded at half size
    int width = 0, height = 0;  // the file's own pixels, as the picture stands
    std::string kind;           // "4:2:0", "progressive grey", or the 1.1 layout text
    std::string warning;        // a damaged file's first warning
    std::string failure;        // the message of a true-colour decode that gave no picture
  } shown;
  // The user has turned the shown picture a quarter, or three: its sides are exchanged.
  bool turned_across = false;
  bool info_shown = false;  // the information panel (I)
  std::string info_text;    // its lines, while it is shown
  struct Slideshow {
    bool running = false;
    bool wraps = false;  // goes on from the first picture after the last
    int delay_seconds = 5;
  } slideshow;

  // A picture was decoded in full screen: the window is fitted to it when it leaves.
  bool fit_window_after_full_screen = false;
  // What the wheel has turned beyond whole pixels, in 1/WHEEL_DELTA pixels.
  int wheel_rest = 0;
  int sideways_wheel_rest = 0;
  // A drag of the picture: where the button went down and the scroll positions then.
  struct Drag {
    bool active = false;
    int x = 0, y = 0;
    int hscroll_pos = 0, vscroll_pos = 0;
  } drag;
};

extern ViewerState viewer;
