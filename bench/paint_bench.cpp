// SPDX-License-Identifier: MIT
// How long the display takes to paint and scroll a 12-megapixel picture (4000 x 3000) in a
// window fitted to a 1024 x 768 screen, on the headless backend; then the same picture as the
// true-colour view shows it fitted into that window and zoomed to twice its size, resampled.
// Prints microseconds per operation; each one computes only the window's pixels, never the
// whole picture.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

#include "output/output_image.h"
#include "platform/core/memory.h"
#include "platform/window/headless/headless.h"
#include "platform/window/paint.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "shell/display.h"
#include "shell/resources.h"
#include "shell/scrolling.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/view_scale.h"
#include "shell/viewer_state.h"
#include "shell/zoom.h"

namespace {

constexpr int WIDTH = 4000, HEIGHT = 3000;

HGLOBAL MakePicture() {
  HGLOBAL image = CreateDib(WIDTH, HEIGHT);
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(image));
  auto* colours = reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(header) + 40);
  for (int i = 0; i < 256; ++i)
    colours[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                  static_cast<uint8_t>(i * 7), 0};
  uint8_t* pixels = DibPixelAddress(header, 0, 0);
  for (size_t i = 0; i < header->biSizeImage; ++i) pixels[i] = static_cast<uint8_t>(i * 31);
  GlobalUnlock(image);
  return image;
}

void Time(const char* name, int repeats, const std::function<void()>& operation) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) operation();
  auto elapsed = std::chrono::steady_clock::now() - start;
  double micros = std::chrono::duration<double, std::micro>(elapsed).count() / repeats;
  std::printf("%-34s %9.1f us\n", name, micros);
}

void Measure() {
  HWND window = headless::MainWindow();
  display.image = MakePicture();
  FitWindowToImage(window);
  RECT client;
  GetClientRect(window, &client);
  std::printf("picture %dx%d, client area %dx%d\n", WIDTH, HEIGHT, client.right, client.bottom);
  Time("repaint of the whole client area", 200, [&] {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
  });
  int step = 0;
  Time("line scroll (down and up)", 2000, [&] {
    SendMessage(window, WM_VSCROLL, (step++ & 1) ? SB_LINEUP : SB_LINEDOWN, 0);
    UpdateWindow(window);
  });
  Time("page scroll (down and up)", 500, [&] {
    SendMessage(window, WM_VSCROLL, (step++ & 1) ? SB_PAGEUP : SB_PAGEDOWN, 0);
    UpdateWindow(window);
  });
  Time("sideways line scroll", 2000, [&] {
    SendMessage(window, WM_HSCROLL, (step++ & 1) ? SB_LINELEFT : SB_LINERIGHT, 0);
    UpdateWindow(window);
  });

  // Resampled, as a picture that may be (one of the true-colour view): fitted, then at 2x.
  view_scale.scalable = true;
  viewer.zoom_to_window_option = 1;
  UpdateScrollRanges(window);
  std::printf("fitted: %dx%d shown\n", display.shown_width, display.shown_height);
  Time("repaint, fitted (shrunk)", 20, [&] {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
  });
  for (int i = 0; i < 7; ++i) SendMessage(window, WM_KEYDOWN, VK_OEM_PLUS, 0);
  std::printf("zoomed: %dx%d shown\n", display.shown_width, display.shown_height);
  Time("repaint, zoomed (enlarged)", 20, [&] {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
  });
  Time("line scroll, zoomed", 500, [&] {
    SendMessage(window, WM_VSCROLL, (step++ & 1) ? SB_LINEUP : SB_LINEDOWN, 0);
    UpdateWindow(window);
  });
  GlobalFree(display.image);
  display.image = nullptr;
}

}  // namespace

int main() {
  headless::Reset();
  headless::WhenIdle(Measure);
  headless::WhenIdle([] { SendMessage(headless::MainWindow(), WM_COMMAND, 103, 0); });
  return WinMain(&KESTRIX_INSTANCE, nullptr, "", SW_SHOWNORMAL);
}
