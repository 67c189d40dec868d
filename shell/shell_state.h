// SPDX-License-Identifier: MIT
// The main window's 1.1 state: its options, the current file and the handles it keeps, with the
// texts of its window. The additions keep theirs in shell/viewer_state.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/dialog.h"
#include "platform/window/win_types.h"
#include "shell/command_ids.h"

inline constexpr char CLASS_NAME[] = "Kestrix 1.1:MAIN";
inline constexpr char TITLE[] = "Kestrix 1.1";

struct ShellState {
  uint8_t grey_option = 0;  // "&Gray only" is checked
  uint8_t half_option = 0;  // "&Half size" was chosen
  uint8_t auto_option = 1;  // "&Auto" is chosen; half_option is ignored while it is set
  std::string path;         // full path of the current file, of any length
  std::string file_name;    // name part of the final component, at most 8 characters
  std::string file_ext;     // its extension with the dot, at most 4 characters
  std::string caption;      // the window caption last formatted
  HINSTANCE instance = nullptr;
  DialogProcedure about_proc = nullptr;
  HMENU main_menu = nullptr;
  HMENU system_menu = nullptr;
  OPENFILENAME open_request{};
};

extern ShellState shell;

// Splits `path` into `file_name` and `file_ext` by the DOS path rules.
void SplitPath();
