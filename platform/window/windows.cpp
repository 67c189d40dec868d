// SPDX-License-Identifier: MIT
// Window classes and windows: creation, destruction, caption, rectangle and visibility.
#include <algorithm>
#include <cstring>

#include "platform/window/backend.h"
#include "platform/window/drop_files.h"
#include "platform/window/menu.h"
#include "platform/window/paint.h"
#include "platform/window/window_records.h"

// Keeps the registered classes and the live windows in one shared state, window_system, and
// carries out the program's calls on them. A window handle is the address of its Window record,
// and the calls that take a handle look it up among the live windows before using it. A class has
// to be registered before a window of it can be created. Changes of place, size or visibility are
// written into the record first, then passed to the backend, and RefreshClientSize follows where
// the client area may differ. Destruction runs the other way: owned windows, WM_DESTROY, timers,
// backend, queued messages, and the record last.
WindowSystem window_system;

namespace {

// The result points into window_system.classes. CreateWindowEx therefore takes all it needs from
// the entry before it sends WM_CREATE, whose handler may register another class.
const RegisteredClass* FindClass(const char* name) {
  for (const RegisteredClass& entry : window_system.classes)
    if (name != nullptr && entry.name == name) return &entry;
  return nullptr;
}

// Drops the messages still queued for a destroyed window; a drop's record is released with it.
void ForgetQueuedMessages(HWND window) {
  auto& queue = window_system.queue;
  // The drop's handle is held in the message's wParam, so drops are finished before the erase
  // below removes the messages.
  for (const MSG& message : queue)
    if (message.hwnd == window && message.message == WM_DROPFILES)
      DragFinish(reinterpret_cast<HDROP>(message.wParam));
  queue.erase(std::remove_if(queue.begin(), queue.end(),
                             [window](const MSG& message) { return message.hwnd == window; }),
              queue.end());
}

// Shared by DestroyWindow and ResetWindowSystem. It sends no message and leaves the backend alone,
// so both callers tell the backend first, while the record still exists.
void FreeWindowRecord(Window* record) {
  // The flag is in the dialog's run, not in the record, so it can still be read after the delete.
  if (record->dialog_run != nullptr) record->dialog_run->ended = true;
  DestroyMenuTree(record->menu);
  DestroyMenuTree(record->system_menu);
  auto& windows = window_system.windows;
  windows.erase(std::remove(windows.begin(), windows.end(), record), windows.end());
  delete record;
}

// The window's rectangle (its frame's, or the full-screen window's to take back), as the program
// asks for it: at least the smallest size of a framed window, its inner size by the frame
// metrics, the screen asked for the place too or, with `place` false, for the size alone.
void SetWindowRectangle(HWND window, Window* record, RECT asked, BOOL repaint, bool place) {
  // A maximised window ignores the rectangle asked for; only the refresh and the repaint below
  // still happen.
  if (!record->zoomed) {
    int width = asked.right - asked.left, height = asked.bottom - asked.top;
    // Dialogs are exempt from the smallest size. With a minimum of 100 x 30, a framed window asked
    // for {10, 20, 60, 120} is 50 wide and becomes {10, 20, 110, 120}: the top-left corner stays
    // and the right edge moves.
    if (record->dialog == nullptr) {
      width = std::max(width, GetSystemMetrics(SM_CXMIN));
      height = std::max(height, GetSystemMetrics(SM_CYMIN));
    }
    RECT rect = {asked.left, asked.top, asked.left + std::max(width, 0),
                 asked.top + std::max(height, 0)};
    int inner_width, inner_height;
    InnerSizeOf(record, width, height, &inner_width, &inner_height);
    // A size smaller than the frame would leave a negative inner size, so it stops at 0.
    inner_width = std::max(inner_width, 0);
    inner_height = std::max(inner_height, 0);
    // In full screen only the saved rectangle changes and the backend isn't called; SetFullScreen
    // applies it on the way back.
    if (record->full_screen) {
      record->normal_rect = rect;
      record->normal_inner_width = inner_width;
      record->normal_inner_height = inner_height;
    } else {
      record->rect = rect;
      record->inner_width = inner_width;
      record->inner_height = inner_height;
      if (place ? BackendPlaceWindow(window) : BackendResizeWindow(window))
        AskedWindowManager(record);
    }
  }
  RefreshClientSize(window, true);
  if (repaint) InvalidateRect(window, nullptr, TRUE);
}

// The first showing: a window manager frames the window once it is mapped, and the frame it then
// makes known would make the window larger than the size it was created with. Unless the
// program has sized it since, the window takes that size again, frame included, where it is:
// the size only, since a place asked again while the window manager is still making the frame
// known would put the client there instead.
void KeepCreatedSize(HWND window, Window* record) {
  int width = record->created_width, height = record->created_height;
  // Cleared before the tests, so the size is used up by the first showing even when one of them
  // returns early. The -1 also stands for "sized by the program since", which MoveWindow sets.
  record->created_width = record->created_height = -1;
  if (width < 0 || record->zoomed || record->iconic || record->full_screen) return;
  // For example, a window created 400 x 300 whose outer rectangle now measures 408 x 330 is asked
  // to be 400 x 300 again; one that still measures 400 x 300 is left alone.
  RECT outer = WindowRectOf(record);
  if (outer.right - outer.left == width && outer.bottom - outer.top == height) return;
  const RECT& at = record->rect;
  SetWindowRectangle(window, record, {at.left, at.top, at.left + width, at.top + height}, TRUE,
                     false);
}

}  // namespace

// Only compares the address with the list and never reads through it, so the handle of a destroyed
// window can be passed in and gives null, as a null handle does.
Window* FindWindowRecord(HWND window) {
  auto& windows = window_system.windows;
  if (window == nullptr || std::find(windows.begin(), windows.end(), window) == windows.end())
    return nullptr;
  return window;
}

// A second class of the same name is refused, so a name leads FindClass to one entry. A class
// without a window procedure is refused too, as CreateWindowEx copies it into the record
// unchecked.
BOOL RegisterClass(const WNDCLASS* window_class) {
  if (window_class == nullptr || window_class->lpszClassName == nullptr ||
      window_class->lpfnWndProc == nullptr || FindClass(window_class->lpszClassName) != nullptr)
    return FALSE;
  RegisteredClass entry{*window_class, window_class->lpszClassName,
                        window_class->lpszMenuName ? window_class->lpszMenuName : ""};
  window_system.classes.push_back(entry);
  return TRUE;
}

HWND CreateWindowEx(DWORD ex_style, const char* class_name, const char* title, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* create_parameter) {
  const RegisteredClass* window_class = FindClass(class_name);
  if (window_class == nullptr) return nullptr;
  auto* record = new Window;
  record->procedure = window_class->fields.lpfnWndProc;
  record->class_name = window_class->name;
  record->class_style = window_class->fields.style;
  record->background = window_class->fields.hbrBackground;
  record->icon = window_class->fields.hIcon;
  record->cursor = window_class->fields.hCursor;
  record->instance = instance;
  record->text = title ? title : "";
  record->style = style;
  record->rect = {x, y, x + width, y + height};
  InnerSizeOf(record, width, height, &record->inner_width, &record->inner_height);
  // Kept for KeepCreatedSize, which compares it with the framed size at the first showing.
  record->created_width = width;
  record->created_height = height;
  record->owner = parent;
  // Listed before WM_CREATE is sent: the handler may already call functions that look the window
  // up, and DestroyWindow has to find it if creation is refused.
  window_system.windows.push_back(record);
  HWND window = record;
  record->menu = menu;
  // A menu handed in by the caller wins over the one named by the class.
  if (menu == nullptr && !window_class->menu_name.empty())
    record->menu = CreateMenuFromResource(instance, window_class->menu_name.c_str(), window);
  if (record->menu != nullptr) record->menu->owner = window;
  record->system_menu = CreateSystemMenu(window);
  // Filled in before WM_CREATE, so that a handler calling GetClientRect gets the real size.
  ComputeClientSize(record, &record->client_width, &record->client_height);
  BackendWindowCreated(window);

  // The fields go by position, with height before width and y before x. The menu is the record's,
  // so the handler also sees one that came from the class.
  CREATESTRUCT creation{
      create_parameter, instance, record->menu, parent, height, width, y, x, style, title,
      class_name,       ex_style};
  // A handler refuses the window by returning -1. The window then goes through the full
  // DestroyWindow, so its procedure also receives WM_DESTROY.
  if (SendMessage(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&creation)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  RefreshClientSize(window, true);
  return window;
}

BOOL DestroyWindow(HWND window) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  // Windows owned by this one go first, as their owner would otherwise vanish under them.
  for (Window* other : std::vector<Window*>(window_system.windows))
    if (other->owner == window) DestroyWindow(other);
  SendMessage(window, WM_DESTROY, 0, 0);
  // The WM_DESTROY handler may have called DestroyWindow itself. The record is then already freed,
  // and going on would free it twice.
  if (FindWindowRecord(window) == nullptr) return TRUE;
  KillTimersOf(window);
  BackendWindowDestroyed(window);
  ForgetQueuedMessages(window);
  FreeWindowRecord(record);
  return TRUE;
}

BOOL IsWindow(HWND window) {
  return FindWindowRecord(window) != nullptr;
}

BOOL IsWindowEnabled(HWND window) {
  Window* record = FindWindowRecord(window);
  return record != nullptr && record->enabled;
}

// Returns whether the window was visible before, not whether the call succeeded; an unknown window
// also gives FALSE.
BOOL ShowWindow(HWND window, int show_command) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  BOOL was_visible = record->visible;
  bool was_iconic = record->iconic;
  record->visible = show_command != SW_HIDE;
  // Other commands, SW_HIDE among them, leave the minimised state as it was.
  if (show_command == SW_SHOWMINIMIZED) record->iconic = true;
  if (show_command == SW_SHOWNORMAL || show_command == SW_RESTORE) record->iconic = false;
  if (BackendShowWindow(window, show_command)) AskedWindowManager(record);
  if (show_command != SW_HIDE) KeepCreatedSize(window, record);
  if (record->iconic != was_iconic) RefreshClientSize(window, true);
  // A window that was hidden has its whole client area marked for painting and erasing. This comes
  // after the refresh above, so the client size used is the current one.
  if (record->visible && !was_visible) {
    record->update = {0, 0, record->client_width, record->client_height};
    record->update_erase = true;
  }
  return was_visible;
}

BOOL IsIconic(HWND window) {
  Window* record = FindWindowRecord(window);
  return record != nullptr && record->iconic;
}

BOOL IsZoomed(HWND window) {
  Window* record = FindWindowRecord(window);
  return record != nullptr && record->zoomed;
}

BOOL SetWindowText(HWND window, const char* text) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  record->text = text ? text : "";
  BackendTextChanged(window);
  return TRUE;
}

int GetWindowText(HWND window, char* buffer, int size) {
  Window* record = FindWindowRecord(window);
  // A size of 0 has to be refused here: size - 1 would turn into a huge size_t below and the whole
  // text would be copied.
  if (record == nullptr || buffer == nullptr || size <= 0) return 0;
  // Leaves room for the terminator: with a size of 5, "Kestrix" is cut to "Kest" and 4 is
  // returned.
  int length = static_cast<int>(std::min<size_t>(record->text.size(), size - 1));
  std::memcpy(buffer, record->text.data(), length);
  buffer[length] = '\0';
  return length;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr || rect == nullptr) return FALSE;
  *rect = WindowRectOf(record);
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr || rect == nullptr) return FALSE;
  *rect = {0, 0, record->client_width, record->client_height};
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  // The program has now chosen a size, so the first showing must not bring back the created one.
  record->created_width = record->created_height = -1;
  SetWindowRectangle(window, record, {x, y, x + width, y + height}, repaint, true);
  return TRUE;
}

BOOL SetFullScreen(HWND window, BOOL full_screen) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr || record->dialog != nullptr) return FALSE;
  if (record->full_screen == (full_screen != FALSE)) return TRUE;
  if (full_screen) {
    // Saved for the way back; a MoveWindow during full screen overwrites these three fields.
    record->normal_rect = record->rect;
    record->normal_inner_width = record->inner_width;
    record->normal_inner_height = record->inner_height;
    // Full screen has no frame, so the inner size equals the whole rectangle: on a 1920 x 1080
    // screen both are 1920 x 1080.
    record->inner_width = GetSystemMetrics(SM_CXSCREEN);
    record->inner_height = GetSystemMetrics(SM_CYSCREEN);
    record->rect = {0, 0, record->inner_width, record->inner_height};
  } else if (record->zoomed) {
    // Maximised before or meanwhile: the whole screen, frame included, until the window
    // manager says otherwise.
    record->full_screen = false;
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    record->rect = {0, 0, width, height};
    InnerSizeOf(record, width, height, &record->inner_width, &record->inner_height);
  } else {
    record->rect = record->normal_rect;
    record->inner_width = record->normal_inner_width;
    record->inner_height = record->normal_inner_height;
  }
  record->full_screen = full_screen != FALSE;
  // Sizes asked before belong to the other state.
  record->asked_sizes.clear();
  if (BackendFullScreenChanged(window)) AskedWindowManager(record);
  RefreshClientSize(window, true);
  InvalidateRect(window, nullptr, TRUE);
  return TRUE;
}

BOOL IsFullScreen(HWND window) {
  Window* record = FindWindowRecord(window);
  return record != nullptr && record->full_screen;
}

int GetSystemMetrics(int index) {
  return BackendSystemMetric(index);
}
BOOL GetWorkArea(RECT* area) {
  if (area == nullptr) return FALSE;
  *area = BackendWorkArea();
  return TRUE;
}
DWORD GetSysColor(int index) {
  return BackendSysColor(index);
}

void ResetWindowSystem() {
  // The backend hears of each timer while the list still exists; the assignment below discards it.
  for (const Timer& timer : window_system.timers) BackendTimerChanged(timer.window, timer.id, 0);
  // Walks a copy, since FreeWindowRecord erases from the list itself. No WM_DESTROY is sent here,
  // so window procedures don't run during a reset.
  for (Window* record : std::vector<Window*>(window_system.windows)) {
    BackendWindowDestroyed(record);
    FreeWindowRecord(record);
  }
  ReleaseAllDrops();
  ReleaseAllGdiObjects();
  window_system = WindowSystem{};
  ResetThreadMessages();
}
