#include "decoder/worker_pool.h"

#include <system_error>

int StartWorkers(WorkerPool* pool, int count, const std::function<void(int)>& work) {
  if (count > DECODE_THREADS_MAX) count = DECODE_THREADS_MAX;
  pool->started = 0;
  pool->woken = false;
  // The workers count themselves as running before any of them can finish, so that the caller
  // never sees 0 while threads are still being started. The count is corrected for threads that
  // could not be made.
  pool->running.store(count);
  for (int i = 0; i < count; ++i) {
    try {
      pool->threads[i] = std::thread([pool, work, i] {
        work(i);
        if (pool->running.fetch_sub(1) == 1) WakeCaller(pool);
      });
    } catch (const std::system_error&) {
      break;
    }
    ++pool->started;
  }
  int missing = count - pool->started;
  if (missing > 0 && pool->running.fetch_sub(missing) == missing) WakeCaller(pool);
  return pool->started;
}

void JoinWorkers(WorkerPool* pool) {
  for (int i = 0; i < pool->started; ++i) pool->threads[i].join();
  pool->started = 0;
}

void WakeCaller(WorkerPool* pool) {
  {
    std::lock_guard<std::mutex> lock(pool->mutex);
    pool->woken = true;
  }
  pool->wake.notify_one();
}

bool WaitForWorkers(WorkerPool* pool, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(pool->mutex);
  pool->wake.wait_for(lock, timeout, [pool] { return pool->woken; });
  pool->woken = false;
  return pool->running.load() > 0;
}
