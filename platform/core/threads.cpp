// SPDX-License-Identifier: MIT
#include "platform/core/threads.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

void KeepProcessSignalsFromThisThread() {
  sigset_t kept;
  sigemptyset(&kept);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&kept, signal);
  pthread_sigmask(SIG_BLOCK, &kept, nullptr);
}

namespace {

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
