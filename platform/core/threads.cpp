// SPDX-License-Identifier: MIT
#include "platform/core/threads.h"

#include <pthread.h>
#include <signal.h>

#include <initializer_list>

void KeepProcessSignalsFromThisThread() {
  sigset_t kept;
  sigemptyset(&kept);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&kept, signal);
  pthread_sigmask(SIG_BLOCK, &kept, nullptr);
}
