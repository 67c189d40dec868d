// SPDX-License-Identifier: MIT
// What a backend does for the window layer: shows its windows, menus and dialogs, and hands it
// the user's input. Each program links exactly one backend: the Qt one or the headless one.
#pragma once

#include <cstdint>
#include <span>

#include "platform/core/bitmap.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "platform/window/window_records.h"

// The window exists now (its menus too); make whatever shows it.
void BackendWindowCreated(HWND window);
void BackendWindowDestroyed(HWND window);
// The program moved or sized the window (its rectangle holds the new place): ask the screen for
// it. True when the size is asked of a window manager, whose answer comes later through
// UserResizedWindow.
bool BackendPlaceWindow(HWND window);
// The program sized the window and left its place: ask the screen for the size only, so that
// a window manager's placing of the frame stands. True as for BackendPlaceWindow.
bool BackendResizeWindow(HWND window);
// The client area's size, the visible scroll bars or the minimised state changed: lay out the
// window's parts within the size it has.
void BackendGeometryChanged(HWND window);
// True when a window manager, mapping the window, answers with its size later.
bool BackendShowWindow(HWND window, int show_command);
// The window entered or left full screen (Window::full_screen). True when, leaving it, the
// window's own size is asked of a window manager, whose answer comes later.
bool BackendFullScreenChanged(HWND window);
void BackendTextChanged(HWND window);
void BackendMenuChanged(HMENU menu);
void BackendScrollBarChanged(HWND window, int bar);
// Writes `text` into the window's surface inside `rect` (client coordinates, already clipped to
// `clip`) in `colour` (0xRRGGBB), or with DT_CALCRECT only measures it into `rect`; returns the
// text's height.
int BackendDrawText(HWND window, const char* text, RECT* rect, const RECT& clip, DWORD colour,
                    UINT format);
// The client area's pixels inside `rect` were redrawn.
void BackendSurfaceChanged(HWND window, const RECT& rect);

int BackendSystemMetric(int index);
RECT BackendWorkArea();
DWORD BackendSysColor(int index);

// A timer was set (every `milliseconds`) or killed (0): have TimerElapsed called when it is due.
void BackendTimerChanged(HWND window, UINT id, UINT milliseconds);
// The clipboard now holds the picture (a packed bitmap block of 8 or 24 bits, which the backend
// may share, GlobalShare, and must not change) and its file: `path` as text and as a file's
// address.
bool BackendSetClipboard(HGLOBAL picture, const char* path);

// A message was posted from a thread (its number counts every such post since the start): wake
// the window's thread if it waits. Called on the posting thread; a scripted backend returns only
// once the window has served the message.
void BackendThreadPosted(uint64_t number, ThreadPost kind);
// Whether the window layer takes messages from threads; while it does not, nothing is to be held
// back.
void BackendThreadPostsTaken(bool taken);
// How many messages posted from threads the window's thread has taken into its queue so far.
uint64_t ThreadPostsTaken();
// Whether work whose result the window waits for runs on other threads.
bool AwaitedWorkRuns();

// Hands every pending platform event to the window layer, without waiting.
void BackendProcessPending();
// Waits until some input has arrived and handed it over; false when no more input will ever
// come (the headless backend's script has run out).
bool BackendWaitForInput();
// PeekMessage found nothing: a scripted backend may act now; true if it did.
bool BackendIdlePeek();

int BackendMessageBox(HWND owner, const char* text, const char* title, UINT style);
// The program is to end: the message boxes and file dialogs that the backend runs end as by their
// Cancel.
void BackendEndModalDialogs();
int BackendChoiceBox(HWND owner, const char* text, const char* title,
                     std::span<const char* const> buttons);
BOOL BackendGetOpenFileName(OPENFILENAME* request);
// A dialog window was made from its template; show it. Its buttons are reported with
// UserPressedDialogButton.
void BackendDialogCreated(HWND dialog);
