// SPDX-License-Identifier: MIT
// The library's progress monitor, driving the same ProgressPump as the 1.1 decoder: the pump
// serves the window's messages, and shows in the caption the percentage of all the library's
// passes (for a progressive file its input pass covers every scan).
#pragma once

#include "platform/core/types.h"
#include "truecolour/library.h"
#include "truecolour/true_colour.h"

struct LibraryProgress {
  jpeg_progress_mgr manager;  // first, so that the library's pointer to it is one to this record
  HWND window;
  BackgroundDecode* background;  // or null: the pump shows the progress
  int percent_shown;             // the highest percentage passed to the pump
  int step;                      // the 1/1024 of the work at which the pump last ran
};

// The most scans a file may have: a progressive file's scans each take a pass over its blocks,
// so that a few kilobytes of empty scans could keep a decode busy for minutes. Real files have
// at most a few tens (cjpeg's and jpegtran's progressive scripts 10, or 6 for grey).
inline constexpr int MOST_SCANS = 100;

// The monitor also ends the decode, through EndLibrary, when the program asks it to stop
// (platform/core/progress.h), or a background decode's record, when the file's scans pass
// MOST_SCANS.
void UseLibraryProgress(j_decompress_ptr library, LibraryProgress* progress, HWND window,
                        BackgroundDecode* background);

// Shows `step` (1/1024 of the work done) through the pump, each percentage once, as the monitor
// does, or records it in the background decode's record; false once the decode is to stop. The
// pump runs only when the share has moved, unless `serve` says to run it anyway (to serve the
// window while another thread decodes).
enum class ServeAnyway { NO, YES };
bool ShowWorkDone(LibraryProgress* progress, int step, ServeAnyway serve = ServeAnyway::NO);

// The share of the work done, in 1/1024: the passes completed and the part of the current one,
// each pass counted alike. Never more than 1024.
int WorkDone(long completed_passes, long total_passes, long pass_counter, long pass_limit);
