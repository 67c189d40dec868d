// SPDX-License-Identifier: MIT
// The main window procedure: creation and destruction, commands (from the menus and the key
// table) and dropped files here; painting, sizing, scrolling and palette messages in the display;
// the wheel and the mouse in shell/input.cpp.
#include "platform/window/dialog.h"
#include "platform/window/drop_files.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "shell/commands.h"
#include "shell/display.h"
#include "shell/full_screen.h"
#include "shell/information.h"
#include "shell/input.h"
#include "shell/menu_state.h"
#include "shell/picture/current_picture.h"
#include "shell/picture/folder_listing.h"
#include "shell/save_turn.h"
#include "shell/scrolling.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/slideshow.h"
#include "shell/true_colour_view.h"
#include "shell/zoom.h"

namespace {

void WindowCreated(HWND window, const CREATESTRUCT* creation) {
  InitDisplay(window);
  StartCurrentPicture();
  StartInput();
  StartFullScreen();
  StartInformation();
  StartSlideshow();
  ListenToDecodeState(MenusDuringDecode);
  ShowPicturesWith(ShowZoomedAfterDecode);
  PaintOverThePicture({PaintFailure, nullptr});
  shell.instance = creation->hInstance;
  shell.about_proc = MakeProcInstance(ABOUTDLGPROC, shell.instance);
  DragAcceptFiles(window, TRUE);
}

void WindowDestroyed(HWND window) {
  EndCurrentPicture();
  InformationEnded();
  SaveTurnEnded();
  ReleaseShownPicture(window);
  DragAcceptFiles(window, FALSE);
  PostQuitMessage(0);
}

}  // namespace

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      WindowCreated(window, reinterpret_cast<const CREATESTRUCT*>(lParam));
      return 0;
    case WM_COMMAND:
      if (!RefusedDuringDecode(static_cast<UINT>(wParam)))
        RunCommand(window, static_cast<UINT>(wParam));
      return 0;
    case WM_CLOSE:
      // A decode under way is told to stop and left: the window closes at once.
      EndCurrentPicture();
      return DefWindowProc(window, message, wParam, lParam);
    case WM_PICTURE_PROGRESS:
      PictureProgressed(window, wParam, lParam);
      return 0;
    case WM_PICTURE_MADE:
      PictureMadeByJob(window, wParam);
      return 0;
    case WM_FOLDER_LISTED:
      FolderListedByJob(window, wParam);
      return 0;
    case WM_DETAILS_READ:
      InformationRead(window, wParam);
      return 0;
    case WM_TURN_SAVED:
      TurnSaved(window, wParam);
      return 0;
    case WM_DROPFILES:
      FilesDropped(window, reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_DESTROY:
      WindowDestroyed(window);
      return 0;
    case WM_PAINT:
      PaintWindow(window);
      return 0;
    case WM_SIZE:
      SizeWindow(window, lParam);
      return 0;
    case WM_HSCROLL:
      ScrollPicture(window, SB_HORZ, wParam, lParam);
      return 0;
    case WM_VSCROLL:
      ScrollPicture(window, SB_VERT, wParam, lParam);
      return 0;
    case WM_PALETTECHANGED:
      PaletteChanged(window, wParam);
      return 0;
    case WM_SETFOCUS:
      FocusReceived(window);
      return 0;
    case WM_KEYDOWN:
      KeyPressed(window, wParam, lParam);
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      WheelTurned(window, wParam, lParam, message == WM_MOUSEHWHEEL);
      return 0;
    case WM_LBUTTONDOWN:
      MousePressed(window, lParam);
      return 0;
    case WM_MOUSEMOVE:
      MouseMoved(window, wParam, lParam);
      return 0;
    case WM_LBUTTONUP:
      MouseReleased(window);
      return 0;
    case WM_LBUTTONDBLCLK:
      MouseDoubleClicked(window);
      return 0;
    case WM_XBUTTONDOWN:
      SideButtonPressed(window, wParam);
      return 0;
    case WM_TIMER:
      if (wParam == SLIDESHOW_TIMER) SlideshowTimeUp(window);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}
