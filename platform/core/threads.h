// SPDX-License-Identifier: MIT
// Threads that only compute: the signals sent to the whole process (SIGTERM, SIGINT, SIGHUP,
// SIGQUIT) are kept from them, so that the system delivers those to the program's own thread,
// whose handlers and blocked signals then hold for the whole process (a handler that removes a
// half-written file runs wherever the signal is taken, and a worker taking it while the program
// has it blocked would end the program at once).
#pragma once

#include <atomic>
#include <chrono>

// Called by a worker thread at its start.
void KeepProcessSignalsFromThisThread();

// Waits, polling, until `running` (a count of threads of some kind, each taking itself off as
// it ends) comes to 0, for at most `longest`; whether it did.
bool ThreadsEndedWithin(const std::atomic<int>& running, std::chrono::milliseconds longest);

// Lowers the calling thread's priority to the least (nice 19), for work done in the background
// while the program's own thread serves the user; the threads it starts afterwards inherit it.
void LowerThisThreadsPriority();
// True once the calling thread has lowered its priority so.
bool ThisThreadIsLowered();
