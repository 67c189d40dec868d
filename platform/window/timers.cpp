// SPDX-License-Identifier: MIT
// Timers: set and killed by the program, told to the backend, which calls TimerElapsed when one
// is due; WM_TIMER then waits in the queue, one at a time for each timer.
#include <algorithm>

#include "platform/window/backend.h"
#include "platform/window/window_records.h"

namespace {

bool SameTimer(const Timer& timer, HWND window, UINT id) {
  return timer.window == window && timer.id == id;
}

}  // namespace

BOOL SetTimer(HWND window, UINT id, UINT milliseconds) {
  if (FindWindowRecord(window) == nullptr || milliseconds == 0) return FALSE;
  auto& timers = window_system.timers;
  if (std::none_of(timers.begin(), timers.end(),
                   [&](const Timer& timer) { return SameTimer(timer, window, id); }))
    timers.push_back({window, id});
  BackendTimerChanged(window, id, milliseconds);
  return TRUE;
}

BOOL KillTimer(HWND window, UINT id) {
  auto& timers = window_system.timers;
  auto found = std::find_if(timers.begin(), timers.end(),
                            [&](const Timer& timer) { return SameTimer(timer, window, id); });
  if (found == timers.end()) return FALSE;
  timers.erase(found);
  BackendTimerChanged(window, id, 0);
  // A WM_TIMER already waiting goes too, as the timer it came from is gone.
  auto& queue = window_system.queue;
  std::erase_if(queue, [&](const MSG& message) {
    return message.hwnd == window && message.message == WM_TIMER && message.wParam == id;
  });
  return TRUE;
}

void KillTimersOf(HWND window) {
  std::vector<Timer> timers = window_system.timers;
  for (const Timer& timer : timers)
    if (timer.window == window) KillTimer(window, timer.id);
}

void TimerElapsed(HWND window, UINT id) {
  const auto& timers = window_system.timers;
  if (std::none_of(timers.begin(), timers.end(),
                   [&](const Timer& timer) { return SameTimer(timer, window, id); }))
    return;
  const auto& queue = window_system.queue;
  bool waiting = std::any_of(queue.begin(), queue.end(), [&](const MSG& message) {
    return message.hwnd == window && message.message == WM_TIMER && message.wParam == id;
  });
  if (!waiting) PostMessage(window, WM_TIMER, id, 0);
}
