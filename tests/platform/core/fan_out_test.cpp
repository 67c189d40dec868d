// SPDX-License-Identifier: MIT
// Jobs shared among kept threads: every piece once, jobs of several threads at once, a followed
// job, the priorities of the helpers, and the inline runs of the fuzz targets.
#include "platform/core/fan_out.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/core/threads.h"

namespace {

int NiceOfThisThread() {
  return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

TEST(FanOut, RunsEveryPieceOnceOnUpToTheThreadsAsked) {
  for (int threads : {1, 2, 4, 16}) {
    std::vector<std::atomic<int>> runs(100);
    std::mutex mutex;
    std::set<std::thread::id> seen;
    FanOut(runs.size(), threads, [&](size_t i) {
      runs[i].fetch_add(1);
      std::lock_guard<std::mutex> lock(mutex);
      seen.insert(std::this_thread::get_id());
    });
    for (auto& count : runs) EXPECT_EQ(count.load(), 1) << threads << " threads";
    EXPECT_LE(seen.size(), static_cast<size_t>(threads));
  }
}

TEST(FanOut, APieceMayWaitForOneOfALowerNumber) {
  // Each piece waits for the one before it: the job ends however few threads take part.
  for (int threads : {1, 3, 8}) {
    std::vector<std::atomic<bool>> done(40);
    FanOut(done.size(), threads, [&](size_t i) {
      if (i > 0)
        while (!done[i - 1].load()) std::this_thread::yield();
      done[i].store(true);
    });
    EXPECT_TRUE(done.back().load());
  }
}

TEST(FanOut, JobsOfSeveralThreadsRunAtOnceAndNest) {
  std::atomic<int> total{0};
  std::vector<std::thread> callers;
  for (int c = 0; c < 6; ++c)
    callers.emplace_back([&] {
      for (int repeat = 0; repeat < 20; ++repeat)
        FanOut(8, 4, [&](size_t) { FanOut(4, 2, [&](size_t) { total.fetch_add(1); }); });
    });
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(total.load(), 6 * 20 * 8 * 4);
}

TEST(FanOut, AFollowedJobIsFollowedUntilItsPiecesEnd) {
  std::atomic<int> pieces{0};
  std::atomic<bool> release{false};
  int follows = 0;
  std::thread::id caller = std::this_thread::get_id();
  bool ran_on_caller = false;
  FanOutFollowed(
      3, 3,
      [&](size_t) {
        if (std::this_thread::get_id() == caller) ran_on_caller = true;
        pieces.fetch_add(1);
        WakeFollower();
        while (!release.load()) std::this_thread::yield();
      },
      std::chrono::milliseconds(1),
      [&] {
        // The follower is called while the pieces run, and lets them end once all have begun.
        ++follows;
        if (pieces.load() == 3) release.store(true);
      });
  EXPECT_EQ(pieces.load(), 3);
  EXPECT_GE(follows, 1);
  EXPECT_FALSE(ran_on_caller);
}

// A process-directed ending signal goes to the program's thread, never to a helper: there the
// command-line decoder removes its temporary file, and a helper would end the program instead
// while the program has the signal blocked.
TEST(FanOut, HelpersLeaveEndingSignalsToTheProgramsThread) {
  std::vector<int> blocked(4, -1);
  std::thread::id caller = std::this_thread::get_id();
  FanOutFollowed(
      4, 4,
      [&](size_t i) {
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        blocked[i] = std::this_thread::get_id() != caller && sigismember(&mask, SIGTERM) &&
                     sigismember(&mask, SIGINT) && sigismember(&mask, SIGHUP) &&
                     sigismember(&mask, SIGQUIT);
      },
      std::chrono::milliseconds(10), [] {});
  EXPECT_EQ(blocked, std::vector<int>(4, 1));
  sigset_t mine;
  pthread_sigmask(SIG_BLOCK, nullptr, &mine);
  EXPECT_FALSE(sigismember(&mine, SIGTERM)) << "the calling thread's own mask is left alone";
}

TEST(FanOut, ALoweredCallerGetsLoweredHelpersAndOthersNormalOnes) {
  int normal_nice = NiceOfThisThread();
  auto nice_of_pieces = [](int threads) {
    std::mutex mutex;
    std::set<int> nices;
    std::atomic<int> started{0};
    FanOut(static_cast<size_t>(threads), threads, [&](size_t) {
      // Every piece on a thread of its own: each waits until all have started.
      started.fetch_add(1);
      while (started.load() < 4) std::this_thread::yield();
      std::lock_guard<std::mutex> lock(mutex);
      nices.insert(NiceOfThisThread());
    });
    return nices;
  };
  std::set<int> background;
  std::thread([&] {
    LowerThisThreadsPriority();
    background = nice_of_pieces(4);
  }).join();
  EXPECT_EQ(background, std::set<int>{19});
  EXPECT_EQ(nice_of_pieces(4), std::set<int>{normal_nice});
}

TEST(FanOut, InlineRunsTakeThePiecesInOrderOnTheCallingThread) {
  RunFanOutsInline(true);
  std::vector<size_t> order;
  std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = false;
  auto piece = [&](size_t i) {
    order.push_back(i);
    elsewhere |= std::this_thread::get_id() != caller;
  };
  FanOut(5, 4, piece);
  int follows = 0;
  FanOutFollowed(3, 4, piece, std::chrono::milliseconds(1), [&] { ++follows; });
  RunFanOutsInline(false);
  EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4, 0, 1, 2}));
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(follows, 3);
}

}  // namespace
