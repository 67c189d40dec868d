// SPDX-License-Identifier: MIT
// The library's progress monitor, telling the decode's progress record (platform/core/progress.h)
// as the 1.1 decoder tells it: its show, where it has one, serves the window's messages and shows
// in the caption the percentage of all the library's passes (for a progressive file its input
// pass covers every scan).
#pragma once

#include "platform/core/progress.h"
#include "truecolour/library.h"

struct LibraryProgress {
  jpeg_progress_mgr manager;  // first, so that the library's pointer to it is one to this record
  Progress* progress;         // or null
  SharesShown shown;
};

// The most scans a file may have: a progressive file's scans each take a pass over its blocks,
// so that a few kilobytes of empty scans could keep a decode busy for minutes. Real files have
// at most a few tens (cjpeg's and jpegtran's progressive scripts 10, or 6 for grey).
inline constexpr int MOST_SCANS = 100;

// The monitor also ends the decode, through EndLibrary, when the progress asks it to stop, or
// when the file's scans pass MOST_SCANS.
void UseLibraryProgress(j_decompress_ptr library, LibraryProgress* monitor, Progress* progress);

// Records `step` (of SHARE_STEPS) in the progress and shows it, as the monitor does; false once
// the decode is to stop.
bool ShowWorkDone(LibraryProgress* progress, int step);

// The share of the work done, in 1/1024: the passes completed and the part of the current one,
// each pass counted alike. Never more than 1024.
int WorkDone(long completed_passes, long total_passes, long pass_counter, long pass_limit);
