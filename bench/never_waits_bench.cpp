// SPDX-License-Identifier: MIT
// How long the window's thread takes for what once waited on a file system or a folder, in
// process on the headless backend (the window layer and the shell as in the viewer, the screen
// in memory): a step away from a picture whose read-ahead never gets its file, a step away from a
// decode whose open never returns (Ctrl+.), the end of the program beside such a file, and a step
// in a folder of 10 and of 100,000 pictures (hard links to a few; the listing, made once when the
// folder is entered, apart). Each figure is the median of the runs, in milliseconds.
//
//   kestrix-never-waits-bench [RUNS]   (a scratch folder under $TMPDIR; 15 runs)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/window/headless/headless.h"
#include "platform/window/user_input.h"
#include "shell/picture/picture_source.h"
#include "shell/resources.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/viewer_state.h"
#include "tests/support/jpeg_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// A small grey JPEG of width x height, DC-only blocks.
std::vector<uint8_t> GreyJpeg(int width, int height) {
  JpegWriter jpeg;
  FrameComponent grey{1, 1, 1, 0};
  jpeg.Soi().DqtFlat(0, 1).StandardDht().Sof0(width, height, {grey}).Sos({{1, 0, 0}});
  int16_t predictor = 0;
  for (int b = 0; b < ((width + 7) / 8) * ((height + 7) / 8); ++b)
    jpeg.Block(0x00, 0x10, DcOnly(40), &predictor);
  return jpeg.FlushBits().Eoi().bytes();
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

// A fresh folder of `count` pictures named p000000.jpg on, hard links to one of every 50,000.
std::string Folder(const std::string& name, int count) {
  std::string folder = std::filesystem::temp_directory_path().string() + "/kestrix-" + name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::string source;
  for (int i = 0; i < count; ++i) {
    char file[32];
    std::snprintf(file, sizeof file, "/p%06d.jpg", i);
    if (i % 50000 == 0) {
      source = folder + file;
      Write(source, GreyJpeg(64, 48));
    } else if (link(source.c_str(), (folder + file).c_str()) != 0) {
      std::perror(file);
      std::exit(1);
    }
  }
  return folder;
}

// Runs the viewer on `first` with the steps, each an idle step of the script.
void RunViewer(const std::string& first, bool true_colour,
               const std::vector<std::function<void()>>& steps) {
  headless::Reset();
  shell = ShellState{};
  viewer = ViewerState{};
  viewer.true_colour_option = true_colour ? 1 : 0;
  for (const auto& step : steps) headless::WhenIdle(step);
  WinMain(&KESTRIX_INSTANCE, nullptr, first.c_str(), SW_SHOWNORMAL);
}

void Key(UINT key, UINT modifiers = 0) {
  UserPressedKey(headless::MainWindow(), key, modifiers);
}

// From b, whose next picture's file never answers: Backspace to a, shown.
double StepAwayFromAStuckReadAhead(const std::string& folder, bool true_colour) {
  Clock::time_point pressed;
  double taken = 0;
  HoldFile((folder + "/p000002.jpg").c_str());
  RunViewer(folder + "/p000001.jpg", true_colour,
            {[&] {
               pressed = Clock::now();
               Key(VK_BACK);
             },
             [&] {
               taken = Milliseconds(Clock::now() - pressed);
               Key('Q', MK_CONTROL);
             }});
  ReleaseHeldFiles();
  PictureThreadsEnded(std::chrono::seconds(30));
  return taken;
}

// A step onto a file whose open never returns, then Ctrl+.: from the key to the window idle.
double StopAStuckDecode(const std::string& folder, bool true_colour) {
  Clock::time_point pressed;
  double taken = 0;
  HoldFile((folder + "/p000002.jpg").c_str());
  RunViewer(folder + "/p000001.jpg", true_colour,
            {[&] {
               headless::WhenPeeking([&] {
                 pressed = Clock::now();
                 Key(VK_OEM_PERIOD, MK_CONTROL);
               });
               Key(VK_SPACE);
             },
             [&] {
               taken = Milliseconds(Clock::now() - pressed);
               Key('Q', MK_CONTROL);
             }});
  ReleaseHeldFiles();
  PictureThreadsEnded(std::chrono::seconds(30));
  return taken;
}

// Ctrl+Q while the next picture's read-ahead waits on a file that never answers: from the key to
// the end of the viewer.
double QuitBesideAStuckFile(const std::string& folder, bool true_colour) {
  Clock::time_point pressed;
  HoldFile((folder + "/p000002.jpg").c_str());
  RunViewer(folder + "/p000001.jpg", true_colour, {[&] {
              pressed = Clock::now();
              Key('Q', MK_CONTROL);
            }});
  double taken = Milliseconds(Clock::now() - pressed);
  ReleaseHeldFiles();
  PictureThreadsEnded(std::chrono::seconds(30));
  return taken;
}

// Space in the middle of the folder, its listing made: from the key to the next picture shown.
double StepInFolder(const std::string& folder, int count, bool true_colour) {
  char first[32];
  std::snprintf(first, sizeof first, "/p%06d.jpg", count / 2);
  Clock::time_point pressed;
  double taken = 0;
  RunViewer(folder + first, true_colour,
            {[&] { Key(VK_SPACE); },  // the first step lists the folder in the 1.1 view
             [&] {
               pressed = Clock::now();
               Key(VK_SPACE);
             },
             [&] {
               taken = Milliseconds(Clock::now() - pressed);
               Key('Q', MK_CONTROL);
             }});
  PictureThreadsEnded(std::chrono::seconds(30));
  return taken;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 15;
  if (runs < 1) runs = 15;
  std::string small = Folder("never-waits-10", 10);
  std::string large = Folder("never-waits-100000", 100000);
  std::printf("| in ms, median of %d | 1.1 view | true colour |\n|---|---|---|\n", runs);
  struct Row {
    const char* name;
    std::function<double(bool)> measure;
  };
  const Row rows[] = {
      {"step away from a stuck read-ahead",
       [&](bool tc) { return StepAwayFromAStuckReadAhead(small, tc); }},
      {"Ctrl+. on a decode whose open never returns",
       [&](bool tc) { return StopAStuckDecode(small, tc); }},
      {"quit beside a stuck file", [&](bool tc) { return QuitBesideAStuckFile(small, tc); }},
      {"a step in a folder of 10", [&](bool tc) { return StepInFolder(small, 10, tc); }},
      {"a step in a folder of 100,000", [&](bool tc) { return StepInFolder(large, 100000, tc); }},
  };
  for (const Row& row : rows) {
    double figures[2];
    for (bool true_colour : {false, true}) {
      std::vector<double> times;
      for (int i = 0; i < runs; ++i) times.push_back(row.measure(true_colour));
      figures[true_colour] = Median(times);
    }
    std::printf("| %s | %.2f | %.2f |\n", row.name, figures[0], figures[1]);
  }
  std::filesystem::remove_all(small);
  std::filesystem::remove_all(large);
  return 0;
}
