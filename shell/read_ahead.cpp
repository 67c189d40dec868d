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
#include "shell/progress_pump.h"
#include "shell/true_colour_view.h"
#include "truecolour/library_progress.h"

namespace {

// How often the window is served while a step waits for a read-ahead under way.
constexpr auto SERVE_EVERY = std::chrono::milliseconds(5);

// One picture read ahead. The worker alone writes `made` until `finished` is set under the
// lock; whoever joins the worker owns the record.
struct ReadAhead {
  PictureRequest request;
  FileStamp stamp;
  Progress decode;  // its stop ends the read-ahead; no show
  PictureMade made;
  std::mutex lock;
  std::condition_variable ended;
  bool finished = false;
  std::thread worker;
};

// Joins the worker and frees the record with what it made.
void EndReadAhead(std::unique_ptr<ReadAhead> work) {
  AskToStop(&work->decode);
  work->worker.join();
  if (work->made.picture.image != nullptr) GlobalFree(work->made.picture.image);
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
  PictureMade made = DecodePicture(work->request, &work->decode);
  std::lock_guard<std::mutex> hold(work->lock);
  work->made = std::move(made);
  work->finished = true;
  work->ended.notify_one();
}

// Serves the window until the worker has finished, as a decode in the window does; a stop asked
// meanwhile is passed on to the worker.
void WaitServingWindow(HWND window, ReadAhead* work) {
  WindowProgress in_window(window);
  LibraryProgress shown{};
  shown.progress = in_window.get();
  std::unique_lock<std::mutex> hold(work->lock);
  while (!work->finished) {
    hold.unlock();
    int step = work->decode.work_done.load(std::memory_order_relaxed);
    if (!ShowWorkDone(&shown, step, ServeAnyway::YES)) AskToStop(&work->decode);
    hold.lock();
    work->ended.wait_for(hold, SERVE_EVERY, [work] { return work->finished; });
  }
}

}  // namespace

PictureMade DecodePicture(const PictureRequest& request, Progress* progress) {
  PictureMade made;
  if (request.true_colour) {
    made.picture = DecodeForTrueColourView(request, progress);
  } else {
    made.picture.image = DecodeJpegFile(request.path.c_str(), request.grey_only, request.size_mode,
                                        progress, &made.decoded, &made.picture.message);
  }
  return made;
}

PictureMade DecodeInWindow(HWND window, const PictureRequest& request) {
  WindowProgress in_window(window);
  return DecodePicture(request, in_window.get());
}

void StartReadAhead(const PictureRequest& request) {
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

bool TakeReadAhead(HWND window, const PictureRequest& request, PictureMade* made) {
  if (ahead.work == nullptr) return false;
  // Taken out first: the window served during the wait may drop or start read-aheads.
  std::unique_ptr<ReadAhead> work = std::move(ahead.work);
  FileStamp now;
  if (!(work->request == request) || !StampFile(request.path.c_str(), &now) ||
      !(now == work->stamp)) {
    EndReadAhead(std::move(work));
    return false;
  }
  WaitServingWindow(window, work.get());
  work->worker.join();
  // A read-ahead that failed by itself leaves the telling to the caller's decode.
  bool stopped = work->decode.stop.load() && work->made.picture.image == nullptr;
  if (work->made.picture.image == nullptr && !stopped) return false;
  *made = std::move(work->made);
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
