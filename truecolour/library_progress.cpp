// SPDX-License-Identifier: MIT
#include "truecolour/library_progress.h"

#include <algorithm>

#include "platform/core/progress.h"

namespace {

constexpr int STEPS = 1024;
// The viewer's and the command line's shows give a new percentage whenever the lines done are a
// multiple of 64, out of the total it is given: the work is handed to it as 64 units per percent,
// one more than a multiple of 64 while the percentage stays the same, so that each percentage is
// shown once.
constexpr int UNITS_PER_PERCENT = 64;
constexpr int TOTAL_UNITS = 100 * UNITS_PER_PERCENT;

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

bool ShowWorkDone(LibraryProgress* monitor, int step, ServeAnyway serve) {
  Progress* progress = monitor->progress;
  if (progress == nullptr) return true;
  progress->work_done.store(step, std::memory_order_relaxed);
  if (progress->show == nullptr) return !StopAsked(progress);
  // The library raises its estimate of a progressive file's scans as it meets more of them, so
  // the share can fall back; the percentage shown never does.
  int percent = std::max(monitor->percent_shown, step * 100 / STEPS);
  bool moved = step != monitor->step || percent != monitor->percent_shown;
  if (!moved && serve == ServeAnyway::NO) return !StopAsked(progress);
  monitor->step = step;
  int done = percent * UNITS_PER_PERCENT;
  if (percent == monitor->percent_shown) ++done;
  monitor->percent_shown = percent;
  progress->show(progress->context, TOTAL_UNITS - done, TOTAL_UNITS);
  return !StopAsked(progress);
}

int WorkDone(long completed_passes, long total_passes, long pass_counter, long pass_limit) {
  if (total_passes <= 0) return 0;
  double pass = pass_limit > 0 ? std::clamp(double(pass_counter) / pass_limit, 0.0, 1.0) : 0.0;
  double done = (std::min(completed_passes, total_passes) + pass) / total_passes;
  return std::min(STEPS, static_cast<int>(done * STEPS));
}

void UseLibraryProgress(j_decompress_ptr library, LibraryProgress* monitor, Progress* progress) {
  monitor->manager = jpeg_progress_mgr{};
  monitor->manager.progress_monitor = Monitor;
  monitor->progress = progress;
  monitor->percent_shown = 0;
  monitor->step = 0;
  library->progress = &monitor->manager;
}
