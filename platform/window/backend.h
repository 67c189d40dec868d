// What a backend does for the window layer: shows its windows, menus and dialogs, and hands it
// the user's input. Each program links exactly one backend: the Qt one or the headless one.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/window_records.h"

// The window exists now (its menus too); make whatever shows it.
void BackendWindowCreated(HWND window);
void BackendWindowDestroyed(HWND window);
// Its rectangle, visible scroll bars or minimised state changed.
void BackendGeometryChanged(HWND window);
void BackendShowWindow(HWND window, int show_command);
// The window entered or left full screen (Window::full_screen).
void BackendFullScreenChanged(HWND window);
void BackendTextChanged(HWND window);
void BackendMenuChanged(HMENU menu);
void BackendScrollBarChanged(HWND window, int bar);
// The client area's pixels inside `rect` were redrawn.
void BackendSurfaceChanged(HWND window, const RECT& rect);

// The size inside the window's frame and caption: menu bar, client area and scroll bars.
void BackendInnerSize(HWND window, int* width, int* height);
int BackendSystemMetric(int index);
DWORD BackendSysColor(int index);
UINT BackendWheelScrollLines();

// Hands every pending platform event to the window layer, without waiting.
void BackendProcessPending();
// Waits until some input has arrived and handed it over; false when no more input will ever
// come (the headless backend's script has run out).
bool BackendWaitForInput();
// PeekMessage found nothing: a scripted backend may act now; true if it did.
bool BackendIdlePeek();

int BackendMessageBox(HWND owner, const char* text, const char* title, UINT style);
BOOL BackendGetOpenFileName(OPENFILENAME* request);
// A dialog window was made from its template; show it. Its buttons are reported with
// UserPressedDialogButton.
void BackendDialogCreated(HWND dialog);
