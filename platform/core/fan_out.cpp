// SPDX-License-Identifier: MIT
#include "platform/core/fan_out.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/threads.h"

namespace {

// The most helpers of one priority: more than any machine's cores for each of a few jobs at once.
constexpr size_t MOST_HELPERS = 256;

std::atomic<bool> inline_runs{false};

// One job: its pieces, the next to take, and the helpers still on it.
struct Job {
  const std::function<void(size_t)>* piece;
  size_t count;
  std::atomic<size_t> next{0};
  bool followed = false;

  std::mutex mutex;
  std::condition_variable changed;
  size_t helpers_running = 0;  // under `mutex`
  bool wake = false;           // a WakeFollower not yet taken, under `mutex`
};

// The job whose piece this thread runs, for WakeFollower.
thread_local Job* current_job = nullptr;

// Takes the job's pieces in order until none is left.
void RunPieces(Job* job) {
  Job* outer = current_job;
  current_job = job;
  for (size_t i = job->next.fetch_add(1); i < job->count; i = job->next.fetch_add(1))
    (*job->piece)(i);
  current_job = outer;
}

// A kept thread: its job, null while it waits.
struct Helper {
  std::atomic<Job*> job{nullptr};
};

// The helpers of one priority. Made once and never freed: the helpers wait on it for the life
// of the process, also while it ends.
struct HelperSet {
  bool background;
  std::mutex mutex;
  std::vector<Helper*> idle;  // under `mutex`
  size_t made = 0;            // under `mutex`
};

HelperSet& HelpersOfThisThread() {
  static HelperSet* normal = new HelperSet{false, {}, {}, 0};
  static HelperSet* background = new HelperSet{true, {}, {}, 0};
  return ThisThreadIsLowered() ? *background : *normal;
}

void ServeJobs(HelperSet* set, Helper* helper) {
  KeepProcessSignalsFromThisThread();
  if (set->background) LowerThisThreadsPriority();
  for (;;) {
    Job* job;
    while ((job = helper->job.load(std::memory_order_acquire)) == nullptr)
      helper->job.wait(nullptr, std::memory_order_acquire);
    RunPieces(job);
    // Idle again before counting itself out, so that the job's caller, once it returns, may find
    // this helper for its next job.
    helper->job.store(nullptr, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> lock(set->mutex);
      set->idle.push_back(helper);
    }
    std::lock_guard<std::mutex> lock(job->mutex);
    --job->helpers_running;
    job->changed.notify_all();
  }
}

// Sets up to `wanted` helpers on the job, idle ones first; returns how many.
size_t StartHelpers(Job* job, size_t wanted) {
  HelperSet& set = HelpersOfThisThread();
  std::vector<Helper*> taken;
  {
    std::lock_guard<std::mutex> lock(set.mutex);
    while (taken.size() < wanted && !set.idle.empty()) {
      taken.push_back(set.idle.back());
      set.idle.pop_back();
    }
    while (taken.size() < wanted && set.made < MOST_HELPERS) {
      auto* helper = new Helper;
      try {
        std::thread(ServeJobs, &set, helper).detach();
      } catch (const std::system_error&) {
        delete helper;
        break;  // no thread to be had: fewer helpers
      }
      ++set.made;
      taken.push_back(helper);
    }
  }
  {
    std::lock_guard<std::mutex> lock(job->mutex);
    job->helpers_running = taken.size();
  }
  for (Helper* helper : taken) {
    helper->job.store(job, std::memory_order_release);
    helper->job.notify_one();
  }
  return taken.size();
}

void AwaitHelpers(Job* job) {
  std::unique_lock<std::mutex> lock(job->mutex);
  job->changed.wait(lock, [job] { return job->helpers_running == 0; });
}

}  // namespace

void FanOut(size_t count, int threads, const std::function<void(size_t)>& piece) {
  if (count == 0) return;
  Job job;
  job.piece = &piece;
  job.count = count;
  size_t helpers = threads > 1 ? static_cast<size_t>(threads) - 1 : 0;
  if (helpers > count - 1) helpers = count - 1;
  if (helpers > 0 && !inline_runs.load(std::memory_order_relaxed)) StartHelpers(&job, helpers);
  RunPieces(&job);
  AwaitHelpers(&job);
}

void FanOutFollowed(size_t count, int threads, const std::function<void(size_t)>& piece,
                    std::chrono::milliseconds interval, const std::function<void()>& follow) {
  if (count == 0) return;
  Job job;
  job.piece = &piece;
  job.count = count;
  job.followed = true;
  size_t helpers = threads > 0 ? static_cast<size_t>(threads) : 1;
  if (helpers > count) helpers = count;
  if (inline_runs.load(std::memory_order_relaxed) || StartHelpers(&job, helpers) == 0) {
    // The pieces here, one after another, followed between them.
    for (size_t i = job.next.fetch_add(1); i < count; i = job.next.fetch_add(1)) {
      Job* outer = current_job;
      current_job = &job;
      piece(i);
      current_job = outer;
      follow();
    }
    return;
  }
  std::unique_lock<std::mutex> lock(job.mutex);
  for (;;) {
    job.changed.wait_for(lock, interval, [&job] { return job.helpers_running == 0 || job.wake; });
    if (job.helpers_running == 0) return;
    job.wake = false;
    lock.unlock();
    follow();
    lock.lock();
  }
}

void WakeFollower() {
  Job* job = current_job;
  if (job == nullptr || !job->followed) return;
  {
    std::lock_guard<std::mutex> lock(job->mutex);
    job->wake = true;
  }
  job->changed.notify_all();
}

void RunFanOutsInline(bool runs_inline) {
  inline_runs.store(runs_inline, std::memory_order_relaxed);
}
