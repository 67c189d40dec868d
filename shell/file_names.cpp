// SPDX-License-Identifier: MIT
// Splitting the current path into the name and extension that the caption shows.
#include <string>

#include "platform/core/paths.h"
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

void SplitPath() {
  // The final component follows the last slash (a backslash or a colon is a character of a
  // name here, as in "12:30 sunset.jpg"); its extension starts at its last dot.
  std::string final_component = SplitPathAt(shell.path).name;
  size_t dot = final_component.rfind('.');
  std::string name = final_component.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : final_component.substr(dot);
  shell.file_name = FirstCharacters(name, NAME_CHARACTERS);
  shell.file_ext = FirstCharacters(extension, EXTENSION_CHARACTERS);
}
