// SPDX-License-Identifier: MIT
#include "platform/core/progress.h"

#include <algorithm>

namespace {

// The viewer's and the command line's shows give a new percentage whenever the lines done are a
// multiple of 64, out of the total it is given: a share is handed to it as 64 units per percent,
// one more than a multiple of 64 while the percentage stays the same, so that each percentage is
// shown once.
constexpr int UNITS_PER_PERCENT = 64;
constexpr int TOTAL_UNITS = 100 * UNITS_PER_PERCENT;

}  // namespace

void ShowProgress(Progress* progress, int remaining, int total) {
  if (progress == nullptr) return;
  if (total > 0) {
    long done = static_cast<long>(total) - remaining;
    int share = done <= 0       ? 0
                : done >= total ? SHARE_STEPS
                                : static_cast<int>(done * SHARE_STEPS / total);
    progress->work_done.store(share, std::memory_order_relaxed);
  }
  if (progress->show != nullptr) progress->show(progress->context, remaining, total);
}

bool ShowShareDone(Progress* progress, SharesShown* shown, int step, ServeAnyway serve) {
  if (progress == nullptr) return true;
  progress->work_done.store(step, std::memory_order_relaxed);
  if (progress->show == nullptr) return !StopAsked(progress);
  // A progressive file's estimated scans rise as the library meets more of them, so the share
  // can fall back; the percentage shown never does.
  int percent = std::max(shown->percent, step * 100 / SHARE_STEPS);
  bool moved = step != shown->step || percent != shown->percent;
  if (!moved && serve == ServeAnyway::NO) return !StopAsked(progress);
  shown->step = step;
  int done = percent * UNITS_PER_PERCENT;
  if (percent == shown->percent) ++done;
  shown->percent = percent;
  progress->show(progress->context, TOTAL_UNITS - done, TOTAL_UNITS);
  return !StopAsked(progress);
}
