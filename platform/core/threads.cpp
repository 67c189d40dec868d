// SPDX-License-Identifier: MIT
#include "platform/core/threads.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>
#include <thread>

void KeepProcessSignalsFromThisThread() {
  sigset_t kept;
  sigemptyset(&kept);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&kept, signal);
  // SIG_BLOCK adds these four to the signals the thread already blocks, and threads it starts
  // later inherit the mask.
  pthread_sigmask(SIG_BLOCK, &kept, nullptr);
}

bool ThreadsEndedWithin(const std::atomic<int>& running, std::chrono::milliseconds longest) {
  auto deadline = std::chrono::steady_clock::now() + longest;
  // The count is looked at before the deadline, so a wait of zero still returns true when nothing
  // runs.
  while (running.load() > 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

namespace {

// One flag per thread, false at its start even where the nice value was inherited from a lowered
// thread.
thread_local bool lowered = false;

}  // namespace

void LowerThisThreadsPriority() {
  // On Linux a nice value belongs to each thread: this names the calling one.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
  lowered = true;
}

bool ThisThreadIsLowered() {
  return lowered;
}
