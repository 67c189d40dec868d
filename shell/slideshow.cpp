// SPDX-License-Identifier: MIT
#include "shell/slideshow.h"

#include <string>

#include "platform/window/window.h"
#include "shell/picture/current_picture.h"
#include "shell/remembered_choices.h"
#include "shell/viewer_state.h"

SlideshowState slideshow;

namespace {

void StartTimer(HWND window) {
  SetTimer(window, SLIDESHOW_TIMER, static_cast<UINT>(viewer.slideshow_delay) * 1000);
}

void Stop(HWND window) {
  slideshow.running = false;
  KillTimer(window, SLIDESHOW_TIMER);
}

}  // namespace

void StartSlideshow() {
  slideshow = {};
  ListenToPictures(SlideshowPictureShown);
}

void SlideshowCommand(HWND window, int wraps) {
  if (slideshow.running) {
    Stop(window);
    return;
  }
  slideshow.running = true;
  slideshow.wraps = wraps != 0;
  StartTimer(window);
}

void SlideshowDelayCommand(HWND window, int seconds) {
  viewer.slideshow_delay = seconds;
  RememberChoice(SLIDESHOW_DELAY_KEY, std::to_string(viewer.slideshow_delay));
  if (slideshow.running) StartTimer(window);
}

void SlideshowTimeUp(HWND window) {
  if (!slideshow.running) return;
  // The picture being decoded gets its own time once it is shown; a box that is up (a picture
  // that failed, in the 1.1 view) holds the slideshow until it is closed, when the time starts
  // again, rather than a step from within its loop bringing up another box over it.
  if (Decoding() || !IsWindowEnabled(window)) return;
  if (!StepThroughFolder(window, 1, slideshow.wraps)) Stop(window);
}

void SlideshowPictureShown(HWND window) {
  if (slideshow.running) StartTimer(window);
}
