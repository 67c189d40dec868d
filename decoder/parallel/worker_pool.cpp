// SPDX-License-Identifier: MIT
#include "decoder/parallel/worker_pool.h"

#include <system_error>

#include "platform/core/threads.h"

namespace {

// The life of thread `index`: each run that calls it, until the pool ends.
void ServeRuns(WorkerPool* pool, int index) {
  KeepProcessSignalsFromThisThread();
  std::atomic<uint64_t>& call = pool->calls[index].run;
  uint64_t served = 0;  // a thread is first called with run 1 or later
  for (;;) {
    call.wait(served, std::memory_order_acquire);
    served = call.load(std::memory_order_acquire);
    if (pool->ending.load(std::memory_order_acquire)) return;
    pool->work(index);
    if (pool->running.fetch_sub(1, std::memory_order_acq_rel) == 1) WakeCaller(pool);
  }
}

}  // namespace

WorkerPool::~WorkerPool() {
  ending.store(true, std::memory_order_release);
  for (int i = 0; i < made; ++i) {
    calls[i].run.fetch_add(1, std::memory_order_release);
    calls[i].run.notify_one();
    threads[i].join();
  }
}

WorkerPool& DecodeWorkers() {
  static WorkerPool pool;
  return pool;
}

int StartWorkers(WorkerPool* pool, int count, std::function<void(int)> work) {
  if (count > DECODE_THREADS_MAX) count = DECODE_THREADS_MAX;
  pool->work = std::move(work);
  {
    std::lock_guard<std::mutex> lock(pool->mutex);
    pool->woken = false;
  }
  ++pool->run;
  // The threads already made are called first; a thread made now finds its call already there
  // and starts on the work at once, while the others are still being made.
  int workers = count < pool->made ? count : pool->made;
  pool->running.store(count, std::memory_order_relaxed);
  for (int i = 0; i < workers; ++i) {
    pool->calls[i].run.store(pool->run, std::memory_order_release);
    pool->calls[i].run.notify_one();
  }
  while (pool->made < count) {
    pool->calls[pool->made].run.store(pool->run, std::memory_order_release);
    try {
      pool->threads[pool->made] = std::thread(ServeRuns, pool, pool->made);
    } catch (const std::system_error&) {
      pool->calls[pool->made].run.store(pool->run - 1, std::memory_order_relaxed);
      break;
    }
    ++pool->made;
    ++workers;
  }
  // The threads that the system could not make are counted out; should that leave none
  // running, the caller's wait ends at once.
  if (pool->running.fetch_sub(count - workers, std::memory_order_acq_rel) == count - workers &&
      count > workers)
    WakeCaller(pool);
  return workers;
}

void JoinWorkers(WorkerPool* pool) {
  {
    std::unique_lock<std::mutex> lock(pool->mutex);
    // The last worker to return wakes the caller after counting itself out.
    pool->woken_up.wait(lock, [pool] { return pool->running.load() == 0; });
  }
  pool->work = nullptr;
}

void WakeCaller(WorkerPool* pool) {
  {
    std::lock_guard<std::mutex> lock(pool->mutex);
    pool->woken = true;
  }
  pool->woken_up.notify_one();
}

bool WaitForWorkers(WorkerPool* pool, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(pool->mutex);
  pool->woken_up.wait_for(lock, timeout,
                          [pool] { return pool->woken || pool->running.load() == 0; });
  pool->woken = false;
  return pool->running.load(std::memory_order_acquire) > 0;
}
