// SPDX-License-Identifier: MIT
// Work shared among threads for a moment: the pieces of one job (a picture's stripes, a
// resample's bands, the pieces of a search, a parallel decode's workers) run on kept helper
// threads and on the calling thread, and the call returns when every piece has returned.
//
// - The helpers are made when first needed and then kept, waiting, for the life of the process,
//   so that a job pays nothing to start them. They take no process-wide signal
//   (KeepProcessSignalsFromThisThread).
// - A caller lowered to the background priority (LowerThisThreadsPriority) gets helpers of that
//   priority, made lowered; any other caller gets helpers of the normal priority. So the work of
//   a read-ahead never runs at the priority of the picture the user waits for, nor the other way.
// - Jobs of several threads may run at once: each has its own helpers. A piece may start a job of
//   its own.
// - Pieces are taken in the order of their numbers, each by one thread. A piece that waits for
//   another waits only for one of a lower number: the lowest piece not yet done then never waits
//   for one not yet taken, so a job ends on any number of threads, one among them.
// - Where no helper can be made, the calling thread runs the pieces itself.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

// Runs piece(i) for each i from 0 to count - 1 on at most `threads` threads, the calling one
// among them, and returns when every piece has returned.
void FanOut(size_t count, int threads, const std::function<void(size_t)>& piece);

// As FanOut, but the calling thread runs no piece while a helper can be had: it calls follow()
// whenever a piece calls WakeFollower and at least every `interval`, until every piece has
// returned. So a thread that must stay responsive (showing progress, taking a stop) follows the
// job instead of running a long piece. `threads` counts the helpers only.
void FanOutFollowed(size_t count, int threads, const std::function<void(size_t)>& piece,
                    std::chrono::milliseconds interval, const std::function<void()>& follow);

// Called by a piece: the follower of its job, if it has one, calls follow() at once.
void WakeFollower();

// Test hook: true runs every job's pieces in order on the calling thread (calling a follower
// between its pieces), so that a run's coverage does not depend on how threads interleave (the
// fuzz targets' fixed-seed runs).
void RunFanOutsInline(bool inline_runs);
