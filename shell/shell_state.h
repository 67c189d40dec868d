// The main window's state: its options, the current file and the handles it keeps, with the
// command numbers and texts of its menu.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/window/dialog.h"
#include "platform/window/win_types.h"

enum : UINT {
  CMD_OPEN = 101,
  CMD_REDRAW = 102,
  CMD_EXIT = 103,
  CMD_GRAY_ONLY = 201,
  CMD_TRUE_COLOUR = 202,
  CMD_FIT_WINDOW = 203,
  CMD_HALF_SIZE = 301,
  CMD_FULL_SIZE = 302,
  CMD_AUTO_SIZE = 303,
  CMD_ABOUT = 401,
};

inline constexpr char CLASS_NAME[] = "Kestrix 1.1:MAIN";
inline constexpr char TITLE[] = "Kestrix 1.1";

struct ShellState {
  uint8_t grey_option = 0;         // "&Gray only" is checked
  uint8_t half_option = 0;         // "&Half size" was chosen
  uint8_t auto_option = 1;         // "&Auto" is chosen; half_option is ignored while it is set
  uint8_t true_colour_option = 0;  // "&True colour" is checked
  uint8_t fit_option = 0;          // "Fit to &window" is checked
  std::string path;                // full path of the current file, of any length
  std::string file_name;           // name part of the final component, at most 8 characters
  std::string file_ext;            // its extension with the dot, at most 4 characters
  std::string caption;             // the window caption last formatted
  HINSTANCE instance = nullptr;
  DialogProcedure about_proc = nullptr;
  HMENU main_menu = nullptr;
  HMENU system_menu = nullptr;
  OPENFILENAME open_request{};
  std::string open_folder;  // where the open dialog starts: the folder of `path`, or empty
  HACCEL accelerators = nullptr;
  // Calls of DecodeJpegFile under way: never more than one, as the decoder has one state. A file
  // dropped or stepped to during a decode waits, the last one wins.
  int decodes_running = 0;
  std::optional<std::string> file_waiting;
  // What the wheel has turned beyond whole pixels, in 1/WHEEL_DELTA pixels.
  int wheel_rest = 0;
  int sideways_wheel_rest = 0;
  // A drag of the picture: where the button went down and the scroll positions then.
  struct Drag {
    bool active = false;
    int x = 0, y = 0;
    int hscroll_pos = 0, vscroll_pos = 0;
  } drag;
};

extern ShellState shell;

// Splits `path` into `file_name` and `file_ext` by the DOS path rules.
void SplitPath();
// The folder part of a path ("/" for a file at the root), or empty when it names none.
std::string FolderOf(const std::string& path);
