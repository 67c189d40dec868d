// SPDX-License-Identifier: MIT
// The window layer's own records, shared by its parts and by the backends that show them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/window/resources.h"
#include "platform/window/window.h"

struct MenuItem {
  UINT id = 0;
  UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
  std::string text;
  std::string shortcut;
  Menu* popup = nullptr;
};

struct Menu {
  std::vector<MenuItem> items;
  HWND owner = nullptr;
  bool system = false;
};

struct ScrollBarState {
  int min = 0, max = 0, pos = 0;
  bool visible = false;
};

// The client area's pixels as last drawn, 0xFFRRGGBB, rows top first.
struct Surface {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

struct Window {
  WindowProcedure procedure = nullptr;
  DialogProcedure dialog_procedure = nullptr;
  std::string class_name;
  UINT class_style = 0;
  HBRUSH background = 0;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HINSTANCE instance = nullptr;
  std::string text;
  DWORD style = 0;
  // On the screen, frame included. A top-level window's size is kept as its inner size (what the
  // frame and caption hold: menu bar, client area and scroll bars), which the frame metrics make
  // into the rectangle's size whenever it is read, as frames come and go with window managers.
  RECT rect{};
  int inner_width = 0, inner_height = 0;
  // The size asked at creation, frame included, until the window is first shown or sized: a
  // frame that becomes known only once the window is mapped would otherwise add to it.
  int created_width = -1, created_height = -1;
  HWND owner = nullptr;
  HMENU menu = nullptr;
  HMENU system_menu = nullptr;
  ScrollBarState bars[2];  // SB_HORZ, SB_VERT
  bool visible = false;
  bool iconic = false;
  bool zoomed = false;
  bool full_screen = false;
  // While full screen: the rectangle and the inner size to take back.
  RECT normal_rect{};
  int normal_inner_width = 0, normal_inner_height = 0;
  bool enabled = true;  // false while a modal dialog of it runs
  bool accepts_files = false;
  RECT update{};  // empty when nothing is to be painted
  bool update_erase = false;
  int client_width = 0, client_height = 0;        // as the inner size and the bars make it
  int reported_width = -1, reported_height = -1;  // as WM_SIZE last told it
  bool in_size_message = false;
  // Inner sizes asked of a window manager and not yet answered, oldest first.
  std::vector<std::pair<int, int>> asked_sizes;
  Surface surface;
  // Dialogs: the template and the DialogBox call running it.
  const DialogResource* dialog = nullptr;
  struct DialogRun* dialog_run = nullptr;
  // The backend's own record of this window.
  void* backend = nullptr;
};

// One DialogBox call: set by EndDialog, read when the dialog's modal loop ends.
struct DialogRun {
  bool ended = false;
  intptr_t result = -1;
};

struct RegisteredClass {
  WNDCLASS fields;
  std::string name;
  std::string menu_name;
};

struct Timer {
  HWND window;
  UINT id;
};

// The whole window layer's state.
struct WindowSystem {
  std::vector<RegisteredClass> classes;
  std::vector<Window*> windows;  // every live window, in creation order
  std::vector<Timer> timers;
  std::deque<MSG> queue;  // posted messages
  bool quit_posted = false;
  int quit_code = 0;
  // The session asked the program to end (UserAskedToQuit): a dialog begun after that, perhaps
  // by a message already in the queue, ends at once as if cancelled, so that nothing holds the
  // close up.
  bool quit_asked = false;
};

extern WindowSystem window_system;

// The live window behind a handle, or null.
Window* FindWindowRecord(HWND window);
// The size inside the frame and caption that a window rectangle of this size gives (menu bar,
// client area and scroll bars), by the frame metrics; for a dialog or a full-screen window,
// which have no frame, the whole rectangle.
void InnerSizeOf(const Window* window, int frame_width, int frame_height, int* width, int* height);
// The window's rectangle on the screen, frame included, by the frame metrics of now.
RECT WindowRectOf(const Window* window);
// The window manager gave the window this inner size.
void WindowManagerResized(HWND window, int width, int height);
// The client area's size computed from the inner size (a dialog's rectangle), the menu bar and
// the visible bars.
void ComputeClientSize(const Window* window, int* width, int* height);
// Remembers the inner size asked of a window manager, whose answers WindowManagerResized sorts
// out.
void AskedWindowManager(Window* window);
// What the client area is erased to (0xFFRRGGBB): black in full screen, else the class
// background, or black when the class has none.
uint32_t BackgroundPixel(const Window* window);
// Brings the client size and its surface up to date and sends WM_SIZE when the size differs from
// the one last reported, or always when `always_report` is set. A change made while WM_SIZE is
// being handled (a scroll bar shown or hidden) is reported when that message returns, so the
// last WM_SIZE always carries the final size.
void RefreshClientSize(HWND window, bool always_report);
// A timer of the window is due: WM_TIMER is posted unless one is waiting already.
void TimerElapsed(HWND window, UINT id);
// Kills every timer of the window, as it is destroyed.
void KillTimersOf(HWND window);
// Takes the next message for GetMessage or PeekMessage: posted ones first, then the quit
// message, then WM_PAINT for a window with something to paint.
bool TakeMessage(MSG* message, bool remove);
// Runs the messages of every window until *done is set (a modal dialog's loop), or until the
// backend has no more input to give.
void RunModalLoop(const bool* done);
// Messages from threads taken again, none waiting, no awaited work: for a fresh window system.
void ResetThreadMessages();
// Frees every window, menu, drop and message without sending anything: a fresh layer.
void ResetWindowSystem();
// Builds a menu from a template; null if the name is unknown.
HMENU CreateMenuFromResource(HINSTANCE instance, const char* name, HWND owner);
HMENU CreateSystemMenu(HWND owner);
void DestroyMenuTree(HMENU menu);
void ReleaseAllDrops();
void ReleaseAllGdiObjects();
// The pixel at (x, y) of the client area as drawn, or 0 outside it.
uint32_t ClientPixel(HWND window, int x, int y);
