// SPDX-License-Identifier: MIT
// The message queue: posted messages, the quit message and WM_PAINT, taken by GetMessage and
// PeekMessage, and dispatched to window and dialog procedures.
#include <deque>
#include <mutex>

#include "platform/window/backend.h"
#include "platform/window/drop_files.h"
#include "platform/window/paint.h"
#include "platform/window/window_records.h"

namespace {

// A hidden or minimised window keeps its update rectangle and is offered WM_PAINT once it is shown
// again.
bool HasSomethingToPaint(const Window* record) {
  return record->visible && !record->iconic && record->update.left < record->update.right &&
         record->update.top < record->update.bottom;
}

// What a dialog does with a message its procedure left alone.
LRESULT DefaultDialogHandling(HWND dialog, UINT message) {
  // DefWindowProc empties the update rectangle; otherwise TakeMessage would offer the same
  // WM_PAINT again and again.
  if (message == WM_PAINT) return DefWindowProc(dialog, message, 0, 0);
  // Closing becomes a cancel command, so the dialog procedure decides what happens. It is posted
  // and therefore runs after the current message.
  if (message == WM_CLOSE) PostMessage(dialog, WM_COMMAND, 2 /* IDCANCEL */, 0);
  return 0;
}

// Messages posted from threads, until the window's thread takes them into its queue.
struct ThreadPosts {
  std::mutex lock;
  std::deque<MSG> waiting;
  uint64_t posted = 0, taken = 0;
  bool stopped = false;
} thread_posts;

int awaited_work = 0;

void TakeThreadPosts() {
  std::lock_guard<std::mutex> hold(thread_posts.lock);
  for (; !thread_posts.waiting.empty(); thread_posts.waiting.pop_front(), ++thread_posts.taken)
    window_system.queue.push_back(thread_posts.waiting.front());
}

}  // namespace

void PostMessageFromThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                           ThreadPost kind) {
  uint64_t number;
  {
    std::lock_guard<std::mutex> hold(thread_posts.lock);
    if (thread_posts.stopped) return;
    thread_posts.waiting.push_back({window, message, wParam, lParam});
    number = ++thread_posts.posted;
  }
  BackendThreadPosted(number, kind);
}

uint64_t ThreadPostsTaken() {
  std::lock_guard<std::mutex> hold(thread_posts.lock);
  return thread_posts.taken;
}

void BeginAwaitedWork() {
  ++awaited_work;
}

void EndAwaitedWork() {
  if (awaited_work > 0) --awaited_work;
}

bool AwaitedWorkRuns() {
  return awaited_work > 0;
}

void ResetThreadMessages() {
  std::lock_guard<std::mutex> hold(thread_posts.lock);
  thread_posts.waiting.clear();
  thread_posts.stopped = false;
  awaited_work = 0;
}

void TakeThreadMessages(bool take) {
  {
    std::lock_guard<std::mutex> hold(thread_posts.lock);
    thread_posts.stopped = !take;
    if (!take) thread_posts.waiting.clear();
  }
  BackendThreadPostsTaken(take);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr) return 0;
  if (record->dialog_procedure != nullptr) {
    BOOL handled = record->dialog_procedure(window, message, wParam, lParam);
    // The procedure may have destroyed its own dialog, so the window is looked up again before the
    // default handling touches it.
    if (!handled && FindWindowRecord(window) != nullptr)
      return DefaultDialogHandling(window, message);
    return handled;
  }
  return record->procedure(window, message, wParam, lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && FindWindowRecord(window) == nullptr) return FALSE;
  window_system.queue.push_back({window, message, wParam, lParam});
  return TRUE;
}

// Quit is a flag and not a queue entry: messages already queued, and those posted later, are still
// taken first. A second call replaces the exit code.
void PostQuitMessage(int exit_code) {
  window_system.quit_posted = true;
  window_system.quit_code = exit_code;
}

bool TakeMessage(MSG* message, bool remove) {
  TakeThreadPosts();
  auto& queue = window_system.queue;
  if (!queue.empty()) {
    *message = queue.front();
    if (remove) queue.pop_front();
    return true;
  }
  if (window_system.quit_posted) {
    *message = {nullptr, WM_QUIT, static_cast<WPARAM>(window_system.quit_code), 0};
    if (remove) window_system.quit_posted = false;
    return true;
  }
  for (Window* record : window_system.windows) {
    if (HasSomethingToPaint(record)) {
      *message = {record, WM_PAINT, 0, 0};
      return true;
    }
  }
  return false;
}

BOOL GetMessage(MSG* message, HWND, UINT, UINT) {
  for (;;) {
    BackendProcessPending();
    if (TakeMessage(message, true)) return message->message != WM_QUIT;
    // A failed wait ends the program's loop as a quit with code 0 would.
    if (!BackendWaitForInput()) {
      *message = {nullptr, WM_QUIT, 0, 0};
      return FALSE;
    }
  }
}

BOOL PeekMessage(MSG* message, HWND, UINT, UINT, UINT remove) {
  BackendProcessPending();
  if (TakeMessage(message, remove & PM_REMOVE)) return TRUE;
  // The idle call may have brought in new work, so the queue is tried a second time.
  if (BackendIdlePeek() && TakeMessage(message, remove & PM_REMOVE)) return TRUE;
  return FALSE;
}

BOOL TranslateMessage(const MSG*) {
  return FALSE;
}

LRESULT DispatchMessage(const MSG* message) {
  LRESULT result = 0;
  // A window can be destroyed while messages for it are still queued; those are dropped here.
  if (message->message != WM_QUIT && FindWindowRecord(message->hwnd) != nullptr)
    result = SendMessage(message->hwnd, message->message, message->wParam, message->lParam);
  // The drop is released here once its window has seen it (or could not).
  if (message->message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(message->wParam));
  return result;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_SYSCOMMAND:
      // Closing goes through WM_CLOSE so that the window's own procedure can step in before
      // DestroyWindow.
      if (wParam == SC_CLOSE) SendMessage(window, WM_CLOSE, 0, 0);
      if (wParam == SC_MINIMIZE) ShowWindow(window, SW_SHOWMINIMIZED);
      if (wParam == SC_RESTORE) ShowWindow(window, SW_RESTORE);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT: {
      // The empty pair clears the update rectangle and erases the background if that was asked
      // for.
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return 0;
  }
}

void RunModalLoop(const bool* done) {
  while (!*done) {
    BackendProcessPending();
    // A dialog that the backend's events ended leaves the messages queued since for the loop
    // outside (a close posted as the program is told to end, which would otherwise destroy the
    // dialog's owner while the dialog's own call is still under way).
    if (*done) return;
    MSG message;
    if (TakeMessage(&message, true)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));  // for the loop outside
        return;
      }
      DispatchMessage(&message);
      continue;
    }
    if (!BackendWaitForInput()) return;
  }
}
