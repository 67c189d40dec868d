// SPDX-License-Identifier: MIT
// Window classes, windows, the message queue and the system metrics.
#pragma once

#include "platform/window/resources.h"
#include "platform/window/win_types.h"

// Messages.
enum : UINT {
  WM_NULL = 0,
  WM_CREATE,
  WM_DESTROY,
  WM_SIZE,
  WM_SETFOCUS,
  WM_PAINT,
  WM_CLOSE,
  WM_QUIT,
  WM_COMMAND,
  WM_SYSCOMMAND,
  WM_INITDIALOG,
  WM_HSCROLL,
  WM_VSCROLL,
  WM_KEYDOWN,
  WM_MOUSEWHEEL,      // wParam: key flags (low word), wheel delta (high word, signed);
                      // lParam: the pointer in client coordinates, as with WM_MOUSEMOVE
  WM_MOUSEHWHEEL,     // the same, for a sideways wheel; a positive delta scrolls right
  WM_DROPFILES,       // wParam: the HDROP
  WM_PALETTECHANGED,  // wParam: the window that realised its palette
  // The mouse over the client area: wParam holds MK_LBUTTON while the left button is down, with
  // the modifiers; lParam the client coordinates, x in the low word, y in the high one (signed).
  WM_LBUTTONDOWN,
  WM_MOUSEMOVE,
  WM_LBUTTONUP,
  WM_LBUTTONDBLCLK,  // the second press of a double click, in place of its WM_LBUTTONDOWN
  // A side button of the mouse pressed: wParam holds the modifiers (low word) and XBUTTON1 (back)
  // or XBUTTON2 (forward) in the high word; lParam as with WM_MOUSEMOVE.
  WM_XBUTTONDOWN,
  WM_TIMER,  // wParam: the timer's id
  // The program's own messages are numbered from here on.
  WM_USER = 0x400,
};

enum : UINT { XBUTTON1 = 1, XBUTTON2 = 2 };

// Class styles.
enum : UINT { CS_VREDRAW = 0x1, CS_HREDRAW = 0x2 };

// Window styles.
enum : DWORD {
  WS_OVERLAPPED = 0x0,
  WS_CAPTION = 0x1,
  WS_SYSMENU = 0x2,
  WS_THICKFRAME = 0x4,
  WS_MINIMIZEBOX = 0x8,
  WS_MAXIMIZEBOX = 0x10,
  WS_POPUP = 0x20,
  WS_DLGFRAME = 0x40,
  WS_OVERLAPPEDWINDOW =
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
};

// ShowWindow commands.
enum : int { SW_HIDE = 0, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED, SW_RESTORE };

// WM_SIZE kinds (wParam).
enum : WPARAM { SIZE_RESTORED = 0, SIZE_MINIMIZED, SIZE_MAXIMIZED };

// System commands (WM_SYSCOMMAND's wParam and the system menu's items).
enum : UINT {
  SC_RESTORE = 0xF001,
  SC_MOVE,
  SC_SIZE,
  SC_MINIMIZE,
  SC_MAXIMIZE,
  SC_CLOSE,
};

// PeekMessage flags.
enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1 };

// System metrics.
enum : int {
  SM_CXSCREEN,
  SM_CYSCREEN,
  SM_CXFRAME,
  SM_CYFRAME,
  SM_CYCAPTION,
  SM_CYMENU,
  SM_CXVSCROLL,
  SM_CYHSCROLL,
  SM_CXMIN,  // the smallest window: room for the whole menu bar and the caption's buttons
  SM_CYMIN,
  SM_COUNT,
};

// System colours.
enum : int { COLOR_WINDOW, COLOR_COUNT };

// Virtual keys; letters and digits are their upper-case ASCII codes.
enum : UINT {
  VK_BACK = 0x08,
  VK_SPACE = 0x20,
  VK_OEM_PLUS = 0xBB,    // the + key, or = on keyboards where + is shifted
  VK_OEM_MINUS = 0xBD,   // the - key
  VK_OEM_PERIOD = 0xBE,  // the . key
  VK_PRIOR = 0x100,
  VK_NEXT,
  VK_END,
  VK_HOME,
  VK_LEFT,
  VK_UP,
  VK_RIGHT,
  VK_DOWN,
  VK_ESCAPE,
  VK_RETURN,
  VK_DELETE,
  VK_PAUSE,
  VK_F1,
  VK_F5 = VK_F1 + 4,
  VK_F11 = VK_F1 + 10,
  VK_F12 = VK_F1 + 11,
};

// Modifier keys held with a WM_KEYDOWN (its lParam), a wheel turn (low word of wParam) or a
// mouse message (wParam), and the left button held with a mouse message.
enum : UINT { MK_SHIFT = 0x1, MK_CONTROL = 0x2, MK_ALT = 0x4, MK_LBUTTON = 0x8 };

// One notch of a mouse wheel.
inline constexpr int WHEEL_DELTA = 120;

struct WNDCLASS {
  UINT style;
  WindowProcedure lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
};

// What WM_CREATE's lParam points to.
struct CREATESTRUCT {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy, cx, y, x;
  DWORD style;
  const char* lpszName;
  const char* lpszClass;
  DWORD dwExStyle;
};

BOOL RegisterClass(const WNDCLASS* window_class);
HWND CreateWindowEx(DWORD ex_style, const char* class_name, const char* title, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* create_parameter);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// False while a modal box or dialog of the window runs (the window takes no input then).
BOOL IsWindowEnabled(HWND window);
BOOL ShowWindow(HWND window, int show_command);
BOOL IsIconic(HWND window);
// Maximised by the user or the window manager.
BOOL IsZoomed(HWND window);
BOOL SetWindowText(HWND window, const char* text);
int GetWindowText(HWND window, char* buffer, int size);
// The window's rectangle on the screen, frame included.
BOOL GetWindowRect(HWND window, RECT* rect);
// The client area: (0, 0) to its width and height.
BOOL GetClientRect(HWND window, RECT* rect);
// Moves and sizes the window (frame included), to no less than SM_CXMIN x SM_CYMIN; always
// followed by WM_SIZE. A maximised window keeps the place the window manager gave it; a
// full-screen window keeps the screen, and the rectangle given is the one it takes back when it
// leaves full screen.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Full screen: the window covers the whole screen, without frame, caption, menu bar or scroll
// bars (their ranges and positions are kept), and its background is black. Leaving it gives the
// window back its rectangle. Each change is followed by WM_SIZE and a whole repaint.
BOOL SetFullScreen(HWND window, BOOL full_screen);
BOOL IsFullScreen(HWND window);
int GetSystemMetrics(int index);
// The part of the screen that windows may take: the screen less the desktop's panels and docks.
BOOL GetWorkArea(RECT* area);
// A system colour as 0xRRGGBB.
DWORD GetSysColor(int index);

// Timers: every `milliseconds` the window is sent WM_TIMER with the timer's id through the queue,
// never more than one of them waiting there. Setting a timer again restarts it with the new
// period; destroying the window kills its timers.
BOOL SetTimer(HWND window, UINT id, UINT milliseconds);
BOOL KillTimer(HWND window, UINT id);

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Posts a message from any thread (work done off the window's thread tells the window of it so);
// the window layer takes it into the queue on its own thread. A message for a window that is gone
// by then is dropped. PROGRESS marks the work's steps (a decode's rows), between which the user
// may act; RESULT its end, or anything else it tells.
enum class ThreadPost { RESULT, PROGRESS };
void PostMessageFromThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                           ThreadPost kind = ThreadPost::RESULT);
// Work on other threads whose result the window waits for: begun and ended on the window's
// thread. A scripted backend waits for it, serving what it posts, before it plays the user again.
void BeginAwaitedWork();
void EndAwaitedWork();
// Whether the window layer takes the messages that threads post. A program's message loop takes
// them while it runs; once it has ended (and the platform stops), messages posted from threads
// are dropped, and a scripted backend no longer holds back the threads that post.
void TakeThreadMessages(bool take);
void PostQuitMessage(int exit_code);
// Waits for the next message and removes it; returns 0 for WM_QUIT. Only a null window and a
// 0, 0 message range (every message) are supported as filters.
BOOL GetMessage(MSG* message, HWND window, UINT first, UINT last);
// Takes the next message, if any, without waiting; the same filters as GetMessage.
BOOL PeekMessage(MSG* message, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessage(const MSG* message);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
