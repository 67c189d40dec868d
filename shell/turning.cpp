// SPDX-License-Identifier: MIT
#include "shell/turning.h"

#include "photo/orientation.h"
#include "platform/core/memory.h"
#include "platform/window/dialog.h"
#include "shell/display.h"
#include "shell/information.h"
#include "shell/picture/current_picture.h"
#include "shell/shown_picture.h"
#include "shell/true_colour_view.h"
#include "shell/viewer_state.h"

// Replaces the shown picture with a turned or mirrored copy, then brings the window, caption and
// information panel into line with it.
void TurnCommand(HWND window, int orientation) {
  if (display.image == nullptr) return;
  HGLOBAL turned = OrientPicture(display.image, static_cast<uint8_t>(orientation));
  if (turned == nullptr) {
    MessageBox(window, "out of memory...\n", "Kestrix", MB_OK);
    return;
  }
  // Freed only once the copy exists, so a failed turn leaves the picture and its state as they
  // were.
  GlobalFree(display.image);
  display.image = turned;
  // Either quarter turn exchanges the sides, so a second one restores them.
  if (orientation != MIRRORED) shown_picture.turned_across = !shown_picture.turned_across;
  shown_picture.view_turn =
      ThenOrientation(shown_picture.view_turn, static_cast<uint8_t>(orientation));
  // Shown anew, as a picture of its new shape, in the window where it was.
  ShowNewPicture(window);
  RefreshTrueColourCaption(window);
  InformationChanged(window);
}
