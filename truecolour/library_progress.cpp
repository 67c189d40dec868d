// SPDX-License-Identifier: MIT
#include "truecolour/library_progress.h"

#include <algorithm>

#include "platform/core/progress.h"

namespace {

LibraryProgress* ProgressOf(j_common_ptr library) {
  return reinterpret_cast<LibraryProgress*>(library->progress);
}

void Monitor(j_common_ptr library) {
  if (reinterpret_cast<j_decompress_ptr>(library)->input_scan_number > MOST_SCANS)
    EndLibrary(library, LibraryEnd::TOO_MANY_SCANS);
  LibraryProgress* progress = ProgressOf(library);
  const jpeg_progress_mgr& state = progress->manager;
  int step =
      WorkDone(state.completed_passes, state.total_passes, state.pass_counter, state.pass_limit);
  if (!ShowWorkDone(progress, step)) EndLibrary(library, LibraryEnd::STOPPED);
}

}  // namespace

bool ShowWorkDone(LibraryProgress* monitor, int step) {
  return ShowShareDone(monitor->progress, &monitor->shown, step);
}

int WorkDone(long completed_passes, long total_passes, long pass_counter, long pass_limit) {
  if (total_passes <= 0) return 0;
  double pass = pass_limit > 0 ? std::clamp(double(pass_counter) / pass_limit, 0.0, 1.0) : 0.0;
  double done = (std::min(completed_passes, total_passes) + pass) / total_passes;
  return std::min(SHARE_STEPS, static_cast<int>(done * SHARE_STEPS));
}

void UseLibraryProgress(j_decompress_ptr library, LibraryProgress* monitor, Progress* progress) {
  monitor->manager = jpeg_progress_mgr{};
  monitor->manager.progress_monitor = Monitor;
  monitor->progress = progress;
  monitor->shown = {};
  library->progress = &monitor->manager;
}
