// SPDX-License-Identifier: MIT
#include "shell/slideshow.h"

#include <string>

#include "platform/window/window.h"
#include "shell/command_ids.h"
#include "shell/picture/current_picture.h"
#include "shell/remembered_choices.h"
#include "shell/viewer_state.h"

namespace {

void StartTimer(HWND window) {
  SetTimer(window, SLIDESHOW_TIMER, static_cast<UINT>(viewer.slideshow.delay_seconds) * 1000);
}

void Stop(HWND window) {
  viewer.slideshow.running = false;
  KillTimer(window, SLIDESHOW_TIMER);
}

}  // namespace

void SlideshowCommand(HWND window, UINT command) {
  if (command > CMD_SLIDESHOW_DELAY && command <= CMD_SLIDESHOW_DELAY_LAST) {
    viewer.slideshow.delay_seconds = static_cast<int>(command - CMD_SLIDESHOW_DELAY);
    RememberChoice(SLIDESHOW_DELAY_KEY, std::to_string(viewer.slideshow.delay_seconds));
    if (viewer.slideshow.running) StartTimer(window);
    return;
  }
  if (viewer.slideshow.running) {
    Stop(window);
    return;
  }
  viewer.slideshow.running = true;
  viewer.slideshow.wraps = command == CMD_SLIDESHOW_LOOP;
  StartTimer(window);
}

void SlideshowTimeUp(HWND window) {
  if (!viewer.slideshow.running) return;
  // The picture being decoded gets its own time once it is shown.
  if (Decoding()) return;
  if (!StepThroughFolder(window, 1, viewer.slideshow.wraps)) Stop(window);
}

void SlideshowPictureShown(HWND window) {
  if (viewer.slideshow.running) StartTimer(window);
}
