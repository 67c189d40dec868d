// SPDX-License-Identifier: MIT
// The headless backend's control interface: the tests play the user and the screen. Windows
// live only in memory; their client areas are drawn into pixels the tests can read. The user's
// actions themselves are the calls of platform/window/user_input.h.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/win_types.h"

namespace headless {

// A fresh screen: no windows, no script, nothing recorded, and the default metrics: a
// 1024 x 768 screen, frames of 4, caption and menu bar of 20, scroll bars of 16, windows of at
// least 160 x 48, a white window background and 3 lines per wheel notch. A window manager
// answers every request at once.
void Reset();
void SetScreenSize(int width, int height);
// The part of the screen that windows may take (the whole screen unless set), as a desktop with
// panels has it.
void SetWorkArea(const RECT& area);
void SetSystemMetric(int index, int value);

// A window manager that answers later, as a real one does: from now on the first showing of a
// top-level window and each move or size the program asks for are answered (the size it had
// then, through UserResizedWindow) only when AnswerWindowManager runs, oldest first. Until then
// the window layer goes by what it asked.
void DeferWindowManagerAnswers();
void AnswerWindowManager();
// A window manager that frames a window only once it is mapped, as real ones do: until the
// first showing of a top-level window the frame's metrics (SM_CXFRAME, SM_CYFRAME and
// SM_CYCAPTION) are 0, as a program that has created its window but not shown it finds them.
void FrameOnlyOnceShown();
// The window manager's maximise and restore of a top-level window, after the answers it owes:
// the whole screen, and back to the rectangle it had.
void MaximiseWindow(HWND window);
void RestoreWindow(HWND window);

// The script. Each step runs once, in order. Idle steps run when the program waits for input
// (GetMessage or a modal loop with nothing to do) and awaits no work of other threads (a
// decode). Peek steps run while it does: after each message that such work posts has been
// served (the work's thread waits meanwhile, so that the step comes between two of its
// messages, as between two rows of a decode), and while the work waits on a held file
// (platform/core/file.h's HoldFile); or when PeekMessage finds nothing. When the program waits
// and no idle step is left, GetMessage returns 0 as for WM_QUIT, modal loops end, and
// ScriptRanOut() says so; so it does when awaited work posts nothing for a minute.
void WhenIdle(std::function<void()> step);
void WhenPeeking(std::function<void()> step);
bool ScriptRanOut();
// The threads that wait for their messages to be served go on now, as a step of the script that
// itself waits for them needs (their messages are handled later, as the program takes them).
void LetThreadsGoOn();
size_t IdleStepsLeft();
size_t PeekStepsLeft();

// Answers. The open dialog takes the next answer (a path, or nullopt for cancel; cancel when
// none is left). A dialog box runs the next dialog step with its window, which presses a
// button with UserPressedDialogButton; with none left, OK is pressed. Message boxes answer
// `result` (IDOK unless set).
void AnswerOpenDialog(std::optional<std::string> path);
void WhenDialogOpens(std::function<void(HWND dialog)> step);
void AnswerMessageBoxes(int result);
// The next box or dialog (a message box, a choice box or the open dialog) runs this
// step while it is up, and then serves what the step posted as its modal loop would, before it
// answers: the user closing the window behind it, the program told to end, time passing. One
// that the step ended (the program told to end ends every box) answers as cancelled.
void WhileBoxIsUp(std::function<void()> step);
// The next choice boxes take these answers in turn (a button's index, or -1 for closed); with
// none left, the first button is pressed.
void AnswerChoiceBox(int index);

struct MessageBoxRecord {
  HWND owner;
  std::string text, title;
  UINT style;
  std::vector<std::string> buttons;  // a choice box's, in order; empty for a message box
};
struct OpenDialogRecord {
  HWND owner;
  std::vector<std::string> filter;  // the texts and patterns of lpstrFilter, in order
  DWORD filter_index;
  std::string file_at_start;  // lpstrFile when the dialog opened
  std::string initial_dir;    // lpstrInitialDir, or empty for none
};
struct DialogRecord {
  HWND owner;
  std::string name;
  std::vector<std::string> texts;  // the controls' texts
};

const std::vector<MessageBoxRecord>& MessageBoxes();
const std::vector<OpenDialogRecord>& OpenDialogs();
const std::vector<DialogRecord>& Dialogs();
// Every caption given to a top-level window, in order.
const std::vector<std::string>& Captions();
// The first top-level window made since Reset, while it exists.
HWND MainWindow();
// The client area's pixel (0xFFRRGGBB) as drawn, 0 outside it.
uint32_t ClientPixel(HWND window, int x, int y);

// Text: the window system's font has cells of TEXT_WIDTH x TEXT_HEIGHT pixels here. Text is
// recorded, not drawn into the pixels.
inline constexpr int TEXT_WIDTH = 8, TEXT_HEIGHT = 16;
struct TextRecord {
  HWND window;
  std::string text;
  RECT rect;
  DWORD colour;
};
// The texts drawn since the last ForgetTexts (or Reset), in order.
const std::vector<TextRecord>& TextsDrawn();
void ForgetTexts();
// Whether some text drawn since then, in `window`, holds `part`.
bool DrewText(HWND window, const std::string& part);

// Time passes: every timer that falls due meanwhile elapses (once, however many periods pass).
void ElapseTime(int milliseconds);

// What the clipboard last received: the picture's size and bits per pixel, and the path.
struct ClipboardRecord {
  int width = 0, height = 0, bit_count = 0;
  std::string path;
};
std::optional<ClipboardRecord> Clipboard();

}  // namespace headless
