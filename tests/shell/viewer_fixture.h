// SPDX-License-Identifier: MIT
// Running the viewer on the headless backend: pictures as files, the user's actions as script
// steps, and what the window shows.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/window/headless/headless.h"
#include "platform/window/window.h"
#include "tests/support/decode_helpers.h"

// The client pixel that shows the colour (red, green, blue).
uint32_t PixelOf(const std::array<uint8_t, 3>& rgb);

class ViewerTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // Makes `bytes` readable as the file `path` and returns the path.
  std::string AddFile(const std::string& path, Bytes bytes);
  // A flat grey (one-component) or 4:4:4 picture under `path`.
  std::string AddGreyPicture(const std::string& path, int width, int height);
  std::string AddColourPicture(const std::string& path, int width, int height);
  // A photo-like colour picture encoded by cjpeg ("-sample 2x1" and the like in `options`).
  static std::string PhotoFile(const std::string& name, int width, int height,
                               const std::string& options = "");

  // A fresh folder on disk under `name`, where the folder listing finds its pictures, and a file
  // written into it; both return the path.
  std::string MakeFolder(const std::string& name);
  std::string WriteInFolder(const std::string& name, const Bytes& bytes);

  // Runs WinMain with the command line until it quits or its script has run out.
  int Run(const char* command_line = "");

  // Script steps for the commonest actions.
  static void Choose(UINT command);
  static void OpenThroughDialog(const std::string& path);
  static void CancelOpenDialog();

  // What the window shows now.
  static HWND Window() { return headless::MainWindow(); }
  static std::string Caption();
  static RECT WindowRect();
  static RECT ClientRect();
  static bool Checked(UINT command);
  static bool EnabledByPosition(UINT position);
  static bool CloseEnabled();
  struct Bar {
    int min, max, pos;
    bool operator==(const Bar&) const = default;
  };
  static Bar ScrollBar(int bar);
  // The captions given during the run that show a percentage.
  static std::vector<std::string> ProgressCaptions();

  // Whether the client area shows `picture` scrolled to (hpos, vpos), background beyond it.
  static ::testing::AssertionResult ShowsPicture(const Image& picture, int hpos, int vpos);
  // Whether it shows `picture` with its top-left corner at (left, top), `background` around it.
  static ::testing::AssertionResult ShowsPictureAt(const Image& picture, int left, int top,
                                                   uint32_t background);
  // Whether each pixel (x, y) of the client area is `expected_at(x, y)`.
  static ::testing::AssertionResult ShowsPixels(
      const std::function<uint32_t(int x, int y)>& expected_at);

  // Waits (polled, with a deadline) until the threads of decodes and read-aheads told to stop
  // have ended and freed what they made.
  static void WaitForPictureThreads();
  // Waits, polling and serving the pictures' threads as the window's thread would, until `done`
  // holds; false after 30 seconds.
  static bool WaitUntil(const std::function<bool()>& done);

  static void Key(UINT key, UINT modifiers = 0);
  static void KeyWhenIdle(UINT key, UINT modifiers = 0);

 protected:
  std::string folder_;  // the one MakeFolder made

 private:
  std::string folder_name_;
  std::map<std::string, Bytes> files_;
};

std::ostream& operator<<(std::ostream& out, const ViewerTest::Bar& bar);
