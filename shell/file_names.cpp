// Splitting the current path into the name and extension that the caption shows.
#include <string>

#include "shell/shell_state.h"

ShellState shell;

namespace {

constexpr size_t NAME_CHARACTERS = 8;
constexpr size_t EXTENSION_CHARACTERS = 4;

// The first `count` characters of UTF-8 text; a character is never cut in the middle.
std::string FirstCharacters(const std::string& text, size_t count) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    bool starts_character = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts_character && characters++ == count) return text.substr(0, i);
  }
  return text;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  size_t separator = path.rfind('/');
  if (separator == std::string::npos) return "";
  return separator == 0 ? "/" : path.substr(0, separator);
}

void SplitPath() {
  // The final component follows the last backslash, slash or colon; its extension starts at
  // its last dot.
  size_t separator = shell.path.find_last_of("\\/:");
  std::string final_component =
      separator == std::string::npos ? shell.path : shell.path.substr(separator + 1);
  size_t dot = final_component.rfind('.');
  std::string name = final_component.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : final_component.substr(dot);
  shell.file_name = FirstCharacters(name, NAME_CHARACTERS);
  shell.file_ext = FirstCharacters(extension, EXTENSION_CHARACTERS);
}
