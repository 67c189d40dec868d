// SPDX-License-Identifier: MIT
// What a decode reports as it goes, and how it is stopped: one record per decode, made by the
// program that asks for the decode and handed to it, read by the 1.1 decoder, its parallel
// decode and the true-colour decoder alike.
//
// - `show`, when given, is called with the work done: by the 1.1 decoder after each finished MCU
//   row but the last, with the output row that the next MCU row ends on (`remaining`) and the
//   output height (`total`); by the true-colour decoder with its own units of the same meaning.
//   It runs on the thread that called the decoder, and may do any pending user-interface work
//   (the viewer serves its window there).
// - `work_done` holds the share of the work done, in 1/1024, for a program that follows a decode
//   running on another thread.
// - `stop` may be set from any thread (from `show` too): the decode then gives up at its next
//   progress point, frees what it made and fails with STOPPED_MESSAGE.
#pragma once

#include <atomic>

inline constexpr char STOPPED_MESSAGE[] = "%s: the decode was stopped\n";

struct Progress {
  void (*show)(void* context, int remaining, int total) = nullptr;
  void* context = nullptr;
  std::atomic<int> work_done{0};
  std::atomic<bool> stop{false};
};

// Records `remaining` of `total` as the share done and calls the record's show, if it has one.
void ShowProgress(Progress* progress, int remaining, int total);

// The share of the work done as the show is handed it, percentage by percentage: what was
// shown last, for a decoder whose work is counted in shares (the true-colour decoder) and for a
// program that follows a decode on another thread.
inline constexpr int SHARE_STEPS = 1024;  // the shares of the whole work
struct SharesShown {
  int percent = 0;  // the highest percentage passed to the show
  int step = 0;     // the share at which the show last ran
};

// Records `step` (of SHARE_STEPS) as the work done and shows it through the record's show, each
// percentage once, never falling back; false once the decode is to stop. The show runs only when
// the share has moved, unless `serve` says to run it anyway (to serve the window while another
// thread decodes).
enum class ServeAnyway { NO, YES };
bool ShowShareDone(Progress* progress, SharesShown* shown, int step,
                   ServeAnyway serve = ServeAnyway::NO);

inline bool StopAsked(const Progress* progress) {
  return progress != nullptr && progress->stop.load(std::memory_order_acquire);
}

inline void AskToStop(Progress* progress) {
  progress->stop.store(true, std::memory_order_release);
}
