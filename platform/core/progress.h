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

inline bool StopAsked(const Progress* progress) {
  return progress != nullptr && progress->stop.load(std::memory_order_acquire);
}

inline void AskToStop(Progress* progress) {
  progress->stop.store(true, std::memory_order_release);
}
