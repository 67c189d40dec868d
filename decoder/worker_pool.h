// The worker threads of one parallel decode: started together, each running the same work with
// its own index, and joined together. The calling thread waits for them with WaitForWorkers,
// which returns early when a worker calls WakeCaller, so that it can show progress meanwhile.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "decoder/decode_threads.h"

struct WorkerPool {
  std::thread threads[DECODE_THREADS_MAX];
  int started = 0;
  std::atomic<int> running{0};  // workers that have not yet returned from their work
  std::mutex mutex;
  std::condition_variable wake;
  bool woken = false;  // a wake-up that the caller has not yet taken (under `mutex`)
};

// Starts `count` workers (at most DECODE_THREADS_MAX), each running work(index) for its index
// from 0. A thread that the system cannot create is left out: the result is how many started,
// and the work must be shared among them, not among `count`.
int StartWorkers(WorkerPool* pool, int count, const std::function<void(int)>& work);
// Waits until every worker has returned.
void JoinWorkers(WorkerPool* pool);

// Called by a worker that has something to show: the caller's wait ends at once.
void WakeCaller(WorkerPool* pool);
// Waits until a worker calls WakeCaller, every worker has returned, or `timeout` has passed.
// True while workers are still running.
bool WaitForWorkers(WorkerPool* pool, std::chrono::milliseconds timeout);
