// SPDX-License-Identifier: MIT
// kestrix: the picture viewer. Shows the JPEG file named by the first argument, or none; several
// files are browsed among themselves, and a folder shows its first picture.
#include <cstdio>
#include <cstring>
#include <string>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/memory.h"
#include "platform/window/start.h"
#include "platform/window/window.h"
#include "shell/key_bindings.h"
#include "shell/picture/picture_source.h"
#include "shell/remembered_choices.h"
#include "shell/resources.h"
#include "shell/save_turn.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/viewer_state.h"

namespace {

const char USAGE[] = "usage: kestrix [--true-colour | --classic] [FILE.jpg... | FOLDER]\n";

const char HELP[] =
    "Shows a baseline JPEG picture as Kestrix 1.1 does: 8 bits per pixel, a 128-level grey\n"
    "ramp or a dithered 240-colour cube, at full or half size. In true colour (the Display\n"
    "menu's True colour) any JPEG file is shown in 24 bits through libjpeg-turbo, turned as its\n"
    "EXIF orientation says, and fitted into the window.\n"
    "\n"
    "  --true-colour  true colour for this run (also --true-color)\n"
    "  --classic      the 1.1 view for this run, whatever is remembered\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "True colour and Fit to window, once ticked in the Display menu, are remembered for the next\n"
    "start in $XDG_CONFIG_HOME/kestrix/kestrix.conf (~/.config/kestrix/kestrix.conf).\n"
    "Several files given are browsed among themselves, in their order; a folder shows its first\n"
    "picture. Other files are opened from the File menu or by dropping them on the window. The\n"
    "keys:\n"
    "\n";

enum class Request { RUN, HELP, VERSION, BAD_OPTION };

// Looks at the options before "--"; the other arguments are the files.
Request ReadArguments(int argc, char** argv, std::vector<std::string>* files,
                      std::string* bad_option) {
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && argument == "--help") {
      return Request::HELP;
    } else if (!options_ended && argument == "--version") {
      return Request::VERSION;
    } else if (!options_ended && (argument == "--true-colour" || argument == "--true-color")) {
      viewer.true_colour_option = 1;
    } else if (!options_ended && argument == "--classic") {
      viewer.true_colour_option = 0;
    } else if (!options_ended && argument.size() > 1 && argument[0] == '-') {
      *bad_option = argument;
      return Request::BAD_OPTION;
    } else {
      files->push_back(argument);
    }
  }
  return Request::RUN;
}

bool AsksForInformation(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "--version") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  GiveLargeBlocksBack();
  std::vector<std::string> files;
  std::string bad_option;
  // Help and version need no display, so they are answered before the platform starts.
  bool information = AsksForInformation(argc, argv);
  if (!information && !StartPlatform(&argc, argv)) return 1;
  // The remembered choices first: the command line's options hold for this run over them.
  if (!information) LoadRememberedChoices();
  switch (ReadArguments(argc, argv, &files, &bad_option)) {
    case Request::HELP:
      std::fputs(USAGE, stdout);
      std::fputs(HELP, stdout);
      std::fputs(KeyList().c_str(), stdout);
      return 0;
    case Request::VERSION:
      std::puts("kestrix (Kestrix) " KESTRIX_VERSION);
      return 0;
    case Request::BAD_OPTION:
      std::fprintf(stderr, "kestrix: bad option %s\n", bad_option.c_str());
      std::fputs(USAGE, stderr);
      StopPlatform();
      return 2;
    case Request::RUN:
      break;
  }
  std::string file = files.empty() ? "" : files.front();
  std::error_code error;
  if (files.size() == 1 && std::filesystem::is_directory(file, error)) {
    GiveFolder(file);
    file.clear();
  } else {
    GiveFiles(files);
  }
  int status = WinMain(&KESTRIX_INSTANCE, nullptr, file.c_str(), SW_SHOWNORMAL);
  StopPlatform();
  // A turn being saved is let finish (a file is written in well under the time given), so that
  // no temporary file is left beside its file. A decode told to stop may still wait on a file
  // system that does not answer: the program ends within a second whatever it does, without the
  // static destructors that such a thread might still need.
  bool saved = TurnSavesEnded(std::chrono::milliseconds(150));
  if (!PictureThreadsEnded(std::chrono::milliseconds(800)) || !saved) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
