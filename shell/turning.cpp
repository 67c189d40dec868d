// SPDX-License-Identifier: MIT
#include "shell/turning.h"

#include "platform/core/memory.h"
#include "platform/window/dialog.h"
#include "shell/command_ids.h"
#include "shell/display.h"
#include "shell/information.h"
#include "shell/picture/current_picture.h"
#include "shell/true_colour_view.h"
#include "shell/viewer_state.h"
#include "truecolour/orientation.h"

namespace {

// The EXIF orientation that each command applies to the picture as it is shown.
uint8_t OrientationOf(UINT command) {
  switch (command) {
    case CMD_TURN_RIGHT:
      return 6;
    case CMD_TURN_LEFT:
      return 8;
    default:
      return 2;
  }
}

}  // namespace

void TurnCommand(HWND window, UINT command) {
  if (display.image == nullptr) return;
  HGLOBAL turned = OrientPicture(display.image, OrientationOf(command));
  if (turned == nullptr) {
    MessageBox(window, "out of memory...\n", "Kestrix", MB_OK);
    return;
  }
  GlobalFree(display.image);
  display.image = turned;
  if (command != CMD_MIRROR) viewer.turned_across = !viewer.turned_across;
  // Shown anew, as a picture of its new shape, in the window where it was.
  ShowNewPicture(window);
  RefreshTrueColourCaption(window);
  InformationChanged(window);
}
