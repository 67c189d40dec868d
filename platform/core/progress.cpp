// SPDX-License-Identifier: MIT
#include "platform/core/progress.h"

#include <atomic>

namespace {

std::atomic<bool> stop_requested{false};

}  // namespace

void RequestDecodeStop() {
  stop_requested.store(true, std::memory_order_release);
}

bool DecodeStopRequested() {
  return stop_requested.load(std::memory_order_acquire);
}

void ForgetDecodeStop() {
  stop_requested.store(false, std::memory_order_release);
}
