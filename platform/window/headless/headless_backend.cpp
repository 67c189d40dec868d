// SPDX-License-Identifier: MIT
// The headless backend: windows in memory, input and answers from the tests' script.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/core/file.h"
#include "platform/core/memory.h"
#include "platform/window/backend.h"
#include "platform/window/headless/headless.h"
#include "platform/window/paint.h"
#include "platform/window/start.h"
#include "platform/window/user_input.h"
#include "platform/window/window.h"
#include "platform/window/window_records.h"

namespace {

struct HeadlessState {
  int metrics[SM_COUNT] = {1024, 768, 4, 4, 20, 20, 16, 16, 160, 48};
  DWORD colours[COLOR_COUNT] = {0xFFFFFF};
  std::deque<std::function<void()>> idle_steps, peek_steps;
  std::deque<std::optional<std::string>> open_answers;
  std::deque<std::function<void(HWND)>> dialog_steps;
  int message_box_result = 1;  // IDOK
  bool ran_out = false;
  HWND main_window = nullptr;
  std::vector<headless::MessageBoxRecord> message_boxes;
  std::vector<headless::OpenDialogRecord> open_dialogs;
  std::vector<headless::DialogRecord> dialogs;
  std::vector<std::string> captions;
  // The window manager: answers not yet given, windows it has mapped, rectangles to restore.
  bool defer_answers = false;
  // The frame's metrics are 0 until a top-level window is first shown.
  bool frame_once_shown = false, framed = false;
  std::vector<std::pair<HWND, RECT>> answers;
  std::vector<HWND> mapped;
  std::vector<std::pair<HWND, RECT>> restore_rects;
  std::optional<RECT> work_area;
  std::deque<int> choice_answers;
  std::deque<std::function<void()>> box_steps;
  int boxes_up = 0;          // boxes running a step of box_steps
  bool boxes_ended = false;  // BackendEndModalDialogs ended them
  std::vector<headless::TextRecord> texts;
  // Timers: each one's period and when it falls due, on a clock that only ElapseTime moves.
  struct TimerState {
    HWND window;
    UINT id;
    int period, due;
  };
  std::vector<TimerState> timers;
  int now = 0;
  std::optional<headless::ClipboardRecord> clipboard;
};

HeadlessState state;

// Messages posted from threads. A thread that posts waits until the window's thread has served
// its message (taken it, handled it and come back to wait), so that the work of other threads
// and the script take turns as a decode and its progress pump once did: the script plays the
// user between two of the work's messages, and never while the window has one to handle.
struct ThreadPosts {
  std::mutex lock;
  std::condition_variable changed;
  uint64_t posted = 0;    // the highest number posted
  uint64_t progress = 0;  // the highest number posted of a work's step
  uint64_t served = 0;    // messages up to this number have been served
  bool stopped = false;
};
// Never destroyed: a thread of an earlier run may still wait in it when the program ends (its
// run's window gone, the backend reset since), and the exit must not wait for that thread.
ThreadPosts& posts = *new ThreadPosts;

// How long the window waits for awaited work that posts nothing and that no held file explains,
// before the script counts as run out: a test whose work never ends fails instead of hanging.
constexpr auto LONGEST_WAIT = std::chrono::seconds(60);

// Serves every message taken so far: a peek step first when one of them was a step of awaited
// work, then the threads that posted them go on. False when there was none to serve.
bool ServeThreadPosts() {
  uint64_t taken = ThreadPostsTaken();
  bool stepped;
  {
    std::lock_guard<std::mutex> hold(posts.lock);
    if (taken <= posts.served) return false;
    stepped = posts.progress > posts.served;
  }
  if (stepped && AwaitedWorkRuns() && !state.peek_steps.empty()) {
    auto step = std::move(state.peek_steps.front());
    state.peek_steps.pop_front();
    step();
  }
  {
    std::lock_guard<std::mutex> hold(posts.lock);
    posts.served = std::max(posts.served, taken);
  }
  posts.changed.notify_all();
  return true;
}

// Work is awaited and nothing is left to serve: waits for its next message. While files are held
// (a file system that does not answer), the script's next peek step plays the user meanwhile.
bool WaitForAwaitedWork() {
  auto deadline = std::chrono::steady_clock::now() + LONGEST_WAIT;
  std::unique_lock<std::mutex> hold(posts.lock);
  for (;;) {
    if (posts.posted > ThreadPostsTaken() || posts.stopped) return true;
    if (FileOperationsHeld() > 0 && !state.peek_steps.empty()) {
      hold.unlock();
      auto step = std::move(state.peek_steps.front());
      state.peek_steps.pop_front();
      step();
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    posts.changed.wait_for(hold, std::chrono::milliseconds(20));
  }
}

// A dialog box without an owner still has its template in `dialog`, so it does not count as
// top-level and never becomes the main window.
bool IsTopLevel(const Window* record) {
  return record->owner == nullptr && record->dialog == nullptr;
}

// The deferred window manager will answer with the window's rectangle as it is now.
void OweAnswer(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  state.answers.emplace_back(window, rect);
}

std::vector<std::string> FilterParts(const char* filter) {
  std::vector<std::string> parts;
  if (filter == nullptr) return parts;
  // Stops at the empty string that ends the list: "Pictures\0*.jpg\0\0" gives "Pictures" and
  // "*.jpg". The step of size + 1 passes each part's NUL.
  while (*filter != '\0') {
    parts.emplace_back(filter);
    filter += parts.back().size() + 1;
  }
  return parts;
}

}  // namespace

namespace headless {

void LetThreadsGoOn() {
  {
    std::lock_guard<std::mutex> hold(posts.lock);
    posts.served = posts.posted;
  }
  posts.changed.notify_all();
}

void Reset() {
  ResetWindowSystem();
  state = HeadlessState{};
  // Threads still posting from an earlier run wait no longer.
  {
    std::lock_guard<std::mutex> hold(posts.lock);
    posts.served = posts.posted;
    posts.stopped = false;
  }
  posts.changed.notify_all();
}
void SetScreenSize(int width, int height) {
  state.metrics[SM_CXSCREEN] = width;
  state.metrics[SM_CYSCREEN] = height;
}
void SetWorkArea(const RECT& area) {
  state.work_area = area;
}
void WhileBoxIsUp(std::function<void()> step) {
  state.box_steps.push_back(std::move(step));
}
void AnswerChoiceBox(int index) {
  state.choice_answers.push_back(index);
}
const std::vector<TextRecord>& TextsDrawn() {
  return state.texts;
}
void ForgetTexts() {
  state.texts.clear();
}
bool DrewText(HWND window, const std::string& part) {
  return std::any_of(state.texts.begin(), state.texts.end(), [&](const TextRecord& record) {
    return record.window == window && record.text.find(part) != std::string::npos;
  });
}
void ElapseTime(int milliseconds) {
  state.now += milliseconds;
  std::vector<std::pair<HWND, UINT>> due;
  for (auto& timer : state.timers) {
    if (timer.due > state.now) continue;
    due.emplace_back(timer.window, timer.id);
    while (timer.due <= state.now) timer.due += timer.period;
  }
  for (const auto& [window, id] : due) TimerElapsed(window, id);
}
std::optional<ClipboardRecord> Clipboard() {
  return state.clipboard;
}
void SetSystemMetric(int index, int value) {
  if (index >= 0 && index < SM_COUNT) state.metrics[index] = value;
}
void WhenIdle(std::function<void()> step) {
  state.idle_steps.push_back(std::move(step));
}
void WhenPeeking(std::function<void()> step) {
  state.peek_steps.push_back(std::move(step));
}
bool ScriptRanOut() {
  return state.ran_out;
}
size_t IdleStepsLeft() {
  return state.idle_steps.size();
}
size_t PeekStepsLeft() {
  return state.peek_steps.size();
}
void AnswerOpenDialog(std::optional<std::string> path) {
  state.open_answers.push_back(std::move(path));
}
void WhenDialogOpens(std::function<void(HWND)> step) {
  state.dialog_steps.push_back(std::move(step));
}
void AnswerMessageBoxes(int result) {
  state.message_box_result = result;
}
const std::vector<MessageBoxRecord>& MessageBoxes() {
  return state.message_boxes;
}
const std::vector<OpenDialogRecord>& OpenDialogs() {
  return state.open_dialogs;
}
const std::vector<DialogRecord>& Dialogs() {
  return state.dialogs;
}
const std::vector<std::string>& Captions() {
  return state.captions;
}
HWND MainWindow() {
  return state.main_window;
}
void DeferWindowManagerAnswers() {
  state.defer_answers = true;
}
void FrameOnlyOnceShown() {
  state.frame_once_shown = true;
}
void AnswerWindowManager() {
  auto answers = std::move(state.answers);
  state.answers.clear();
  for (const auto& [window, rect] : answers)
    UserResizedWindow(window, rect.right - rect.left, rect.bottom - rect.top);
}
void MaximiseWindow(HWND window) {
  AnswerWindowManager();  // a window manager answers what it was asked first
  RECT rect;
  if (!GetWindowRect(window, &rect) || IsZoomed(window)) return;
  state.restore_rects.emplace_back(window, rect);
  UserMaximised(window, true);
  UserMovedWindow(window, 0, 0);
  UserResizedWindow(window, state.metrics[SM_CXSCREEN], state.metrics[SM_CYSCREEN]);
}
void RestoreWindow(HWND window) {
  AnswerWindowManager();
  auto& saved = state.restore_rects;
  auto found = std::find_if(saved.begin(), saved.end(),
                            [window](const auto& entry) { return entry.first == window; });
  if (found == saved.end() || !IsZoomed(window)) return;
  RECT rect = found->second;
  saved.erase(found);
  UserMaximised(window, false);
  UserMovedWindow(window, rect.left, rect.top);
  UserResizedWindow(window, rect.right - rect.left, rect.bottom - rect.top);
}
uint32_t ClientPixel(HWND window, int x, int y) {
  return ::ClientPixel(window, x, y);
}

}  // namespace headless

bool StartPlatform(int*, char**) {
  return true;
}
void StopPlatform() {}

void BackendWindowCreated(HWND window) {
  // Later top-level windows do not replace the main one, but after it is destroyed the next one
  // created takes its place.
  if (state.main_window == nullptr && IsTopLevel(window)) state.main_window = window;
}
void BackendWindowDestroyed(HWND window) {
  if (state.main_window == window) state.main_window = nullptr;
  std::erase_if(state.timers, [window](const auto& timer) { return timer.window == window; });
  // A later window may come at the same address: nothing of this one may stick to it.
  auto of_window = [window](const auto& entry) { return entry.first == window; };
  std::erase_if(state.answers, of_window);
  std::erase_if(state.restore_rects, of_window);
  std::erase(state.mapped, window);
}
bool BackendResizeWindow(HWND window) {
  return BackendPlaceWindow(window);
}
bool BackendPlaceWindow(HWND window) {
  // True means an answer is now owed and comes with AnswerWindowManager; false means none will
  // follow.
  if (!state.defer_answers || !IsTopLevel(window)) return false;
  OweAnswer(window);
  return true;
}
void BackendGeometryChanged(HWND) {}
bool BackendShowWindow(HWND window, int show_command) {
  // Set by the first showing even when answers are not deferred, and kept until Reset, so later
  // windows find the frame's metrics at once.
  if (IsTopLevel(window) && show_command != SW_HIDE) state.framed = true;
  bool first = std::find(state.mapped.begin(), state.mapped.end(), window) == state.mapped.end();
  // Only the first showing under a deferring window manager owes an answer; hiding a window and
  // showing it again does not queue another.
  if (!state.defer_answers || !IsTopLevel(window) || show_command == SW_HIDE || !first)
    return false;
  state.mapped.push_back(window);
  OweAnswer(window);
  return true;
}
bool BackendFullScreenChanged(HWND) {
  return false;
}
void BackendTextChanged(HWND window) {
  if (IsTopLevel(window)) state.captions.push_back(window->text);
}
void BackendMenuChanged(HMENU) {}
void BackendScrollBarChanged(HWND, int) {}
void BackendSurfaceChanged(HWND, const RECT&) {}

int BackendSystemMetric(int index) {
  bool frame = index == SM_CXFRAME || index == SM_CYFRAME || index == SM_CYCAPTION;
  // Values given through SetSystemMetric are hidden as well until the first showing.
  if (frame && state.frame_once_shown && !state.framed) return 0;
  return index >= 0 && index < SM_COUNT ? state.metrics[index] : 0;
}
DWORD BackendSysColor(int index) {
  return index >= 0 && index < COLOR_COUNT ? state.colours[index] : 0;
}

void BackendProcessPending() {}

void BackendThreadPosted(uint64_t number, ThreadPost kind) {
  std::unique_lock<std::mutex> hold(posts.lock);
  posts.posted = std::max(posts.posted, number);
  if (kind == ThreadPost::PROGRESS) posts.progress = std::max(posts.progress, number);
  posts.changed.notify_all();
  posts.changed.wait(hold, [number] { return posts.served >= number || posts.stopped; });
}

void BackendThreadPostsTaken(bool taken) {
  {
    std::lock_guard<std::mutex> hold(posts.lock);
    posts.stopped = !taken;
    if (taken) posts.served = posts.posted;  // nothing from before waits
  }
  posts.changed.notify_all();
}

bool BackendWaitForInput() {
  if (ServeThreadPosts()) return true;
  if (AwaitedWorkRuns()) {
    if (WaitForAwaitedWork()) return true;
    state.ran_out = true;
    return false;
  }
  if (state.idle_steps.empty()) {
    state.ran_out = true;
    return false;
  }
  auto step = std::move(state.idle_steps.front());
  state.idle_steps.pop_front();
  step();
  return true;
}

bool BackendIdlePeek() {
  // Running out of peek steps is normal and, unlike running out of idle steps, does not set
  // ran_out.
  if (state.peek_steps.empty()) return false;
  auto step = std::move(state.peek_steps.front());
  state.peek_steps.pop_front();
  step();
  return true;
}

// A box that is up runs the next step of WhileBoxIsUp, then serves what is queued as the
// window layer's modal loop does, until the queue is empty or the box has been ended; whether
// it was ended.
bool BoxEndedWhileUp() {
  if (state.box_steps.empty()) return false;
  std::function<void()> step = std::move(state.box_steps.front());
  state.box_steps.pop_front();
  if (state.boxes_up == 0) state.boxes_ended = false;
  ++state.boxes_up;
  step();
  MSG message;
  while (!state.boxes_ended && PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));  // for the loop outside
      break;
    }
    DispatchMessage(&message);
  }
  --state.boxes_up;
  return state.boxes_ended;
}

int BackendMessageBox(HWND owner, const char* text, const char* title, UINT style) {
  state.message_boxes.push_back({owner, text, title, style, {}});
  if (BoxEndedWhileUp()) return IDOK;
  return state.message_box_result;
}

int BackendChoiceBox(HWND owner, const char* text, const char* title,
                     std::span<const char* const> buttons) {
  state.message_boxes.push_back(
      {owner, text, title, MB_OK, std::vector<std::string>(buttons.begin(), buttons.end())});
  if (BoxEndedWhileUp()) return -1;
  int answer = 0;
  if (!state.choice_answers.empty()) {
    answer = state.choice_answers.front();
    state.choice_answers.pop_front();
  }
  return answer < static_cast<int>(buttons.size()) ? answer : -1;
}

// Its boxes and dialogs answer at once but for those running a step of WhileBoxIsUp, which end.
void BackendEndModalDialogs() {
  if (state.boxes_up > 0) state.boxes_ended = true;
}

RECT BackendWorkArea() {
  if (state.work_area) return *state.work_area;
  return {0, 0, state.metrics[SM_CXSCREEN], state.metrics[SM_CYSCREEN]};
}

void BackendTimerChanged(HWND window, UINT id, UINT milliseconds) {
  // Setting a timer again replaces it and starts a full period from now: at 50, a period of 100
  // falls due at 150. Zero milliseconds only removes it.
  std::erase_if(state.timers,
                [&](const auto& timer) { return timer.window == window && timer.id == id; });
  if (milliseconds > 0) {
    int period = static_cast<int>(milliseconds);
    state.timers.push_back({window, id, period, state.now + period});
  }
}

bool BackendSetClipboard(HGLOBAL picture, const char* path) {
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(picture));
  if (header == nullptr) return false;
  state.clipboard =
      headless::ClipboardRecord{header->biWidth, header->biHeight, header->biBitCount, path};
  GlobalUnlock(picture);
  return true;
}

// The text's lines as the fixed font sets them: broken at '\n' and, with DT_WORDBREAK, between
// words where a line would pass the rectangle's width.
std::vector<std::string> TextLines(const std::string& text, int width, bool word_break) {
  std::vector<std::string> lines;
  // A width of 100 holds 12 columns of 8 pixels. At least one column is kept so that each cut
  // below shortens the line, even in an empty rectangle.
  size_t columns = static_cast<size_t>(std::max(width / headless::TEXT_WIDTH, 1));
  size_t start = 0;
  // With <=, empty text still gives one empty line, and a '\n' at the end gives an empty last
  // line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (word_break && line.size() > columns) {
      // The search includes the position just past the last column, so with 5 columns "hello
      // world" breaks into "hello" and "world".
      size_t space = line.rfind(' ', columns);
      // A word longer than the line is cut at the last column: "abcdefgh" in 5 columns gives
      // "abcde" and "fgh". A space at the very start is no place to break, as it would leave an
      // empty line.
      size_t cut = space == std::string::npos || space == 0 ? columns : space;
      lines.push_back(line.substr(0, cut));
      // The space broken at is dropped; after a cut inside a word nothing is lost.
      line = line.substr(cut + (cut == space ? 1 : 0));
    }
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

int BackendDrawText(HWND window, const char* text, RECT* rect, const RECT&, DWORD colour,
                    UINT format) {
  std::vector<std::string> lines =
      TextLines(text, rect->right - rect->left, (format & DT_WORDBREAK) != 0);
  int height = static_cast<int>(lines.size()) * headless::TEXT_HEIGHT;
  // Measuring only changes the rectangle and records no text: "hello world" broken at 5 columns
  // comes out 40 wide and 32 high.
  if (format & DT_CALCRECT) {
    size_t widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, line.size());
    rect->right = rect->left + static_cast<int>(widest) * headless::TEXT_WIDTH;
    rect->bottom = rect->top + height;
    return height;
  }
  // The text is recorded whole, without its line breaks from wrapping, so a search for a phrase
  // does not depend on the width.
  state.texts.push_back({window, text, *rect, colour});
  return height;
}

BOOL BackendGetOpenFileName(OPENFILENAME* request) {
  state.open_dialogs.push_back({request->hwndOwner, FilterParts(request->lpstrFilter),
                                request->nFilterIndex, request->lpstrFile,
                                request->lpstrInitialDir ? request->lpstrInitialDir : ""});
  if (BoxEndedWhileUp()) return FALSE;
  std::optional<std::string> answer;
  if (!state.open_answers.empty()) {
    answer = std::move(state.open_answers.front());
    state.open_answers.pop_front();
  }
  if (!answer || answer->size() + 1 > request->nMaxFile) return FALSE;
  answer->copy(request->lpstrFile, answer->size());
  request->lpstrFile[answer->size()] = '\0';
  return TRUE;
}

void BackendDialogCreated(HWND dialog) {
  headless::DialogRecord record{dialog->owner, dialog->dialog->name, {}};
  for (const DialogControl& control : dialog->dialog->controls)
    record.texts.emplace_back(control.text ? control.text : "");
  // Recorded before the step runs, so the step can already look the dialog up in Dialogs().
  state.dialogs.push_back(std::move(record));
  if (state.dialog_steps.empty()) {
    UserPressedDialogButton(dialog, 1 /* IDOK */);
    return;
  }
  // Removed before it runs, so a dialog opened from within this step takes the next one.
  auto step = std::move(state.dialog_steps.front());
  state.dialog_steps.pop_front();
  step(dialog);
}
