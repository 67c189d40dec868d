// SPDX-License-Identifier: MIT
// Worker threads: made when first asked for and then kept, waiting, so that a decode does not
// pay for making them. A run starts up to DECODE_THREADS_MAX of them, each on the same work with
// its own index; the calling thread waits for them with WaitForWorkers, which returns early
// when a worker calls WakeCaller, so that it can show progress meanwhile. One run at a time,
// started by one thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "decoder/decode_threads.h"

struct WorkerPool {
  WorkerPool() = default;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Ends the threads, which must be waiting for work.
  ~WorkerPool();

  // Each thread waits on its own word for the number of the run that it is to serve, so that a
  // run wakes only its own threads, each by itself.
  struct alignas(64) Call {
    std::atomic<uint64_t> run{0};
  };
  std::thread threads[DECODE_THREADS_MAX];
  Call calls[DECODE_THREADS_MAX];
  int made = 0;      // threads made so far
  uint64_t run = 0;  // the number of the latest run
  std::function<void(int)> work;
  std::atomic<int> running{0};  // workers of the run that have not yet returned from the work
  std::atomic<bool> ending{false};

  // The caller's wake-ups.
  std::mutex mutex;
  std::condition_variable woken_up;
  bool woken = false;  // a wake-up that the caller has not yet taken (under `mutex`)
};

// The pool of the decoder.
WorkerPool& DecodeWorkers();

// Starts `count` workers (at most DECODE_THREADS_MAX), each running work(index) for its index
// from 0. Threads that the system cannot make are left out: the result is how many run, and
// the work must be shared among them, not among `count`.
int StartWorkers(WorkerPool* pool, int count, std::function<void(int)> work);
// Waits until every worker of the run has returned.
void JoinWorkers(WorkerPool* pool);

// Called by a worker that has something to show: the caller's wait ends at once.
void WakeCaller(WorkerPool* pool);
// Waits until a worker calls WakeCaller, every worker has returned, or `timeout` has passed.
// True while workers are still running.
bool WaitForWorkers(WorkerPool* pool, std::chrono::milliseconds timeout);
