// SPDX-License-Identifier: MIT
#include "shell/read_ahead.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/core/file.h"
#include "platform/core/memory.h"
#include "platform/core/progress.h"
#include "platform/core/threads.h"
#include "truecolour/library_progress.h"

namespace {

// How often the window is served while a step waits for a read-ahead under way.
constexpr auto SERVE_EVERY = std::chrono::milliseconds(5);

// One picture read ahead. The worker alone writes `picture` until `finished` is set under the
// lock; whoever joins the worker owns the record.
struct ReadAhead {
  TrueColourRequest request;
  FileStamp stamp;
  BackgroundDecode decode;
  TrueColourPicture picture;
  std::mutex lock;
  std::condition_variable ended;
  bool finished = false;
  std::thread worker;
};

// Joins the worker and frees the record with what it made.
void EndReadAhead(std::unique_ptr<ReadAhead> work) {
  work->decode.stop = true;
  work->worker.join();
  if (work->picture.image != nullptr) GlobalFree(work->picture.image);
}

// The read-ahead under way or done, if any; one left at the program's end is ended then.
struct Ahead {
  std::unique_ptr<ReadAhead> work;
  ~Ahead() {
    if (work != nullptr) EndReadAhead(std::move(work));
  }
} ahead;

bool ReadAheadWanted() {
  static const bool wanted = [] {
    const char* setting = std::getenv("KESTRIX_READ_AHEAD");
    return setting == nullptr || std::strcmp(setting, "0") != 0;
  }();
  return wanted;
}

void ReadPictureAhead(ReadAhead* work) {
  KeepProcessSignalsFromThisThread();
  LowerThisThreadsPriority();
  TrueColourPicture picture = DecodeForTrueColourView(nullptr, work->request, &work->decode);
  std::lock_guard<std::mutex> hold(work->lock);
  work->picture = std::move(picture);
  work->finished = true;
  work->ended.notify_one();
}

// Serves the window until the worker has finished, as a decode in the window does; a stop asked
// meanwhile is passed on to the worker.
void WaitServingWindow(HWND window, ReadAhead* work) {
  LibraryProgress shown{};
  shown.window = window;
  std::unique_lock<std::mutex> hold(work->lock);
  while (!work->finished) {
    hold.unlock();
    if (!ShowWorkDone(&shown, work->decode.work_done.load(std::memory_order_relaxed)))
      work->decode.stop = true;
    hold.lock();
    work->ended.wait_for(hold, SERVE_EVERY, [work] { return work->finished; });
  }
}

}  // namespace

void StartReadAhead(const TrueColourRequest& request) {
  DropReadAhead();
  if (!ReadAheadWanted()) return;
  auto work = std::make_unique<ReadAhead>();
  work->request = request;
  if (!StampFile(request.path.c_str(), &work->stamp)) return;
  try {
    work->worker = std::thread(ReadPictureAhead, work.get());
  } catch (const std::system_error&) {
    return;  // no thread to be had: the next step decodes as without a read-ahead
  }
  ahead.work = std::move(work);
}

bool TakeReadAhead(HWND window, const TrueColourRequest& request, TrueColourPicture* picture) {
  if (ahead.work == nullptr) return false;
  // Taken out first: the window served during the wait may drop or start read-aheads.
  std::unique_ptr<ReadAhead> work = std::move(ahead.work);
  FileStamp now;
  if (!(work->request == request) || !StampFile(request.path.c_str(), &now) ||
      !(now == work->stamp)) {
    EndReadAhead(std::move(work));
    return false;
  }
  ForgetDecodeStop();
  WaitServingWindow(window, work.get());
  work->worker.join();
  // A read-ahead that failed by itself leaves the telling to the caller's decode.
  bool stopped = work->decode.stop.load() && work->picture.image == nullptr;
  if (work->picture.image == nullptr && !stopped) return false;
  *picture = std::move(work->picture);
  return true;
}

void DropReadAhead() {
  if (ahead.work != nullptr) EndReadAhead(std::move(ahead.work));
}

ReadAheadState ReadAheadNow() {
  if (ahead.work == nullptr) return {};
  std::lock_guard<std::mutex> hold(ahead.work->lock);
  return {ahead.work->request.path, ahead.work->finished};
}
