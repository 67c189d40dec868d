// SPDX-License-Identifier: MIT
// The progress of a decode in the window: the show of its progress record (platform/core/
// progress.h), called by the decoder after each MCU row but the last, shows the percentage in the
// caption every 64 output lines and serves every queued message, so the window stays alive during
// a long decode. Ctrl+., Pause and a close stop the decode through the same record.
#pragma once

#include "platform/core/progress.h"
#include "platform/window/win_types.h"

// A progress record for a decode in `window`, the one that the window's stop commands reach for
// as long as it lives.
class WindowProgress {
 public:
  explicit WindowProgress(HWND window);
  ~WindowProgress();
  WindowProgress(const WindowProgress&) = delete;
  WindowProgress& operator=(const WindowProgress&) = delete;
  Progress* get() { return &progress_; }

 private:
  Progress progress_;
  Progress* outer_;
};

// Asks the decode in the window, if one runs, to stop.
void StopDecodeInWindow();
