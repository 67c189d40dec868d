// The state of what the viewer adds to the 1.1 window: the true-colour view and its scale, full
// screen's memory, the decode under way and the file waiting for it, the wheel and the drag.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ViewerState {
  uint8_t true_colour_option = 0;     // "&True colour" is checked
  uint8_t zoom_to_window_option = 0;  // "Fit to &window" is checked: the picture follows the window
  // Where the open dialog starts: the folder of `path`, or empty.
  std::string open_folder;
  // Calls of DecodeJpegFile under way: never more than one, as the decoder has one state. A file
  // dropped or stepped to during a decode waits, the last one wins.
  int decodes_running = 0;
  std::optional<std::string> file_waiting;
  // The shown picture may be resampled (a true-colour one), and the scale it is shown at: the
  // display's shown size is its size at that scale. The 1.1 view's pictures are always shown as
  // they are.
  bool scalable = false;
  double scale = 1.0;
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
