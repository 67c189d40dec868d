// SPDX-License-Identifier: MIT
#include "platform/core/progress.h"

void ShowProgress(Progress* progress, int remaining, int total) {
  if (progress == nullptr) return;
  if (total > 0) {
    long done = static_cast<long>(total) - remaining;
    int share = done <= 0 ? 0 : done >= total ? 1024 : static_cast<int>(done * 1024 / total);
    progress->work_done.store(share, std::memory_order_relaxed);
  }
  if (progress->show != nullptr) progress->show(progress->context, remaining, total);
}
