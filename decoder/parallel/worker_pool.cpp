#include "decoder/parallel/worker_pool.h"

#include <system_error>

namespace {

// The life of thread `index`: each run that calls it, until the pool ends.
void ServeRuns(WorkerPool* pool, int index) {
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
  while (pool->made < count) {
    try {
      pool->threads[pool->made] = std::thread(ServeRuns, pool, pool->made);
    } catch (const std::system_error&) {
      break;
    }
    ++pool->made;
  }
  int workers = count < pool->made ? count : pool->made;
  pool->work = std::move(work);
  pool->running.store(workers, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(pool->mutex);
    pool->woken = false;
  }
  ++pool->run;
  for (int i = 0; i < workers; ++i) {
    pool->calls[i].run.store(pool->run, std::memory_order_release);
    pool->calls[i].run.notify_one();
  }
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
