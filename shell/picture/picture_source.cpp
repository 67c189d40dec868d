// SPDX-License-Identifier: MIT
#include "shell/picture/picture_source.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/core/memory.h"
#include "platform/core/threads.h"
#include "platform/window/window.h"
#include "shell/display.h"

namespace {

// How often a job that waits for the picture read ahead tells how far the read-ahead has come.
constexpr auto WAIT_SHOW_EVERY = std::chrono::milliseconds(5);

// One picture decoded off the window's thread: a job that the window waits for, or a read-ahead.
// The window's thread and the work's own thread share it; whichever lets it go last frees it, and
// with it a picture that no one took.
struct Work {
  uint64_t id = 0;
  HWND window = nullptr;  // the window told of a job; null for a read-ahead
  PictureRequest request;
  Progress progress;
  std::shared_ptr<Work> read_ahead;  // a job's: the read-ahead it may take

  // Written by the work's thread, read once `finished` is set; under `lock`.
  std::mutex lock;
  std::condition_variable changed;
  bool stamped = false;  // a read-ahead's: `stamp` holds the file as it began
  FileStamp stamp;
  bool finished = false;
  PictureMade made;

  ~Work() {
    if (made.picture.image != nullptr) GlobalFree(made.picture.image);
  }
};

// The window's thread's: the job it waits for and the read-ahead.
struct Jobs {
  std::shared_ptr<Work> current;
  std::shared_ptr<Work> ahead;
} jobs;

std::atomic<uint64_t> last_id{0};
std::atomic<int> threads_running{0};

bool ReadAheadWanted() {
  static const bool wanted = [] {
    const char* setting = std::getenv("KESTRIX_READ_AHEAD");
    return setting == nullptr || std::strcmp(setting, "0") != 0;
  }();
  return wanted;
}

// The progress of a job, told to its window.
void PostProgress(void* context, int remaining, int total) {
  auto* work = static_cast<Work*>(context);
  if (StopAsked(&work->progress)) return;  // the window no longer waits for it
  LPARAM rows = static_cast<LPARAM>(static_cast<uint32_t>(remaining)) |
                static_cast<LPARAM>(static_cast<uint64_t>(static_cast<uint32_t>(total)) << 32);
  PostMessageFromThread(work->window, WM_PICTURE_PROGRESS, static_cast<WPARAM>(work->id), rows,
                        ThreadPost::PROGRESS);
}

TrueColourPicture DecodeForTrueColourView(const PictureRequest& request, Progress* progress) {
  TrueColourLimits limits;
  limits.largest_side = LARGEST_SHOWN_SIDE;
  return DecodeTrueColourFile(progress, request.path.c_str(), request.grey_only, request.size_mode,
                              limits, request.fit_box, PictureStands::UPRIGHT);
}

// The job's read-ahead's picture into `*made`, when the file is as it was when the read-ahead
// began: a read-ahead under way is waited for, its progress told as the job's own. False, with
// the read-ahead stopped, when it is of a changed file, has not yet looked at the file, or gave
// no picture (the job's own decode then tells why).
bool TakeReadAhead(Work* work, PictureMade* made) {
  std::shared_ptr<Work> ahead = std::move(work->read_ahead);
  if (ahead == nullptr) return false;
  FileStamp now;
  bool same = false;
  {
    std::lock_guard<std::mutex> hold(ahead->lock);
    same = ahead->stamped;
  }
  same = same && StampFile(work->request.path.c_str(), &now) && now == ahead->stamp;
  if (!same) {
    AskToStop(&ahead->progress);
    return false;
  }
  SharesShown shown;
  std::unique_lock<std::mutex> hold(ahead->lock);
  bool waited = false;
  while (!ahead->finished) {
    waited = true;
    hold.unlock();
    int step = ahead->progress.work_done.load(std::memory_order_relaxed);
    bool go_on = ShowShareDone(&work->progress, &shown, step, ServeAnyway::YES);
    hold.lock();
    if (!go_on) {
      AskToStop(&ahead->progress);
      made->stopped = true;
      return true;
    }
    ahead->changed.wait_for(hold, WAIT_SHOW_EVERY, [&ahead] { return ahead->finished; });
  }
  if (ahead->made.picture.image == nullptr) return false;
  *made = std::move(ahead->made);
  ahead->made = PictureMade{};
  made->read_ahead = !waited;
  return true;
}

void RunJob(std::shared_ptr<Work> work) {
  KeepProcessSignalsFromThisThread();
  PictureMade made;
  if (!TakeReadAhead(work.get(), &made)) made = DecodePicture(work->request, &work->progress);
  if (made.picture.image == nullptr && StopAsked(&work->progress)) made.stopped = true;
  {
    std::lock_guard<std::mutex> hold(work->lock);
    work->made = std::move(made);
    work->finished = true;
  }
  PostMessageFromThread(work->window, WM_PICTURE_MADE, static_cast<WPARAM>(work->id), 0);
  // Let go before counting out, so that a picture no one took is freed by then.
  work.reset();
  --threads_running;
}

void RunReadAhead(std::shared_ptr<Work> work) {
  KeepProcessSignalsFromThisThread();
  LowerThisThreadsPriority();
  FileStamp stamp;
  bool stamped = StampFile(work->request.path.c_str(), &stamp);
  {
    std::lock_guard<std::mutex> hold(work->lock);
    work->stamp = stamp;
    work->stamped = stamped;
  }
  PictureMade made;
  if (stamped && !StopAsked(&work->progress)) made = DecodePicture(work->request, &work->progress);
  {
    std::lock_guard<std::mutex> hold(work->lock);
    work->made = std::move(made);
    work->finished = true;
  }
  work->changed.notify_all();
  work.reset();
  --threads_running;
}

// The work on a thread of its own, which it leaves to end by itself. False when no thread can
// be had.
template <typename Run>
bool StartThread(Run run, std::shared_ptr<Work> work) {
  ++threads_running;
  try {
    std::thread(run, std::move(work)).detach();
    return true;
  } catch (const std::system_error&) {
    --threads_running;
    return false;
  }
}

// Lets a read-ahead go: told to stop, left to end on its own.
void LetGo(std::shared_ptr<Work>* work) {
  if (*work == nullptr) return;
  AskToStop(&(*work)->progress);
  work->reset();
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

uint64_t StartPictureJob(HWND window, const PictureRequest& request) {
  if (jobs.current != nullptr) StopPictureJob(jobs.current->id);
  auto work = std::make_shared<Work>();
  work->id = ++last_id;
  work->window = window;
  work->request = request;
  work->progress.show = PostProgress;
  work->progress.context = work.get();
  // The read-ahead of this very request is the job's to take, if the file has not changed;
  // any other is dropped.
  if (jobs.ahead != nullptr && jobs.ahead->request == request) work->read_ahead = jobs.ahead;
  jobs.ahead.reset();
  if (work->read_ahead == nullptr) DropReadAhead();
  BeginAwaitedWork();
  jobs.current = work;
  if (!StartThread(RunJob, work)) {
    // No thread to be had: the job ends at once, as a decode without memory does.
    work->made.picture.message = "out of memory...\n";
    work->finished = true;
    PostMessage(window, WM_PICTURE_MADE, static_cast<WPARAM>(work->id), 0);
  }
  return work->id;
}

bool TakeMadePicture(uint64_t job, PictureMade* made) {
  if (jobs.current == nullptr || jobs.current->id != job) return false;
  std::shared_ptr<Work> work = std::move(jobs.current);
  EndAwaitedWork();
  std::lock_guard<std::mutex> hold(work->lock);
  *made = std::move(work->made);
  work->made = PictureMade{};
  return true;
}

void StopPictureJob(uint64_t job) {
  if (jobs.current == nullptr || jobs.current->id != job) return;
  LetGo(&jobs.current);
  EndAwaitedWork();
}

void StartReadAhead(const PictureRequest& request) {
  DropReadAhead();
  if (!ReadAheadWanted()) return;
  auto work = std::make_shared<Work>();
  work->id = ++last_id;
  work->request = request;
  if (StartThread(RunReadAhead, work)) jobs.ahead = std::move(work);
}

void DropReadAhead() {
  LetGo(&jobs.ahead);
}

ReadAheadState ReadAheadNow() {
  if (jobs.ahead == nullptr) return {};
  std::lock_guard<std::mutex> hold(jobs.ahead->lock);
  return {jobs.ahead->request.path, jobs.ahead->finished};
}

int PictureThreadsRunning() {
  return threads_running.load();
}

bool PictureThreadsEnded(std::chrono::milliseconds longest) {
  return ThreadsEndedWithin(threads_running, longest);
}
