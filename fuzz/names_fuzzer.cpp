// SPDX-License-Identifier: MIT
// libFuzzer target: the viewer's folder order and the caption's name and extension, on names of
// any bytes. The order must be a strict total order (a sort would otherwise lose or repeat
// pictures while browsing), and the caption's parts never longer than 8 and 4 characters, never
// cut inside a UTF-8 character, and taken from the path's last component.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fault_report.h"
#include "shell/folder_pictures.h"
#include "shell/shell_state.h"

namespace {

const uint8_t* input;
size_t input_size;

[[noreturn]] void Fault(const char* what) {
  ReportFuzzFault("names_fuzzer", what, input, input_size);
}

size_t Characters(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

bool StartsCharacter(const std::string& whole, size_t end) {
  return end >= whole.size() || (static_cast<unsigned char>(whole[end]) & 0xC0) != 0x80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  input = data;
  input_size = size;
  // Three names, split at the first two zero bytes.
  std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t first = all.find('\0'), second = first == all.npos ? all.npos : all.find('\0', first + 1);
  std::string_view a = all.substr(0, first);
  std::string_view b = first == all.npos ? "" : all.substr(first + 1, second - first - 1);
  std::string_view c = second == all.npos ? "" : all.substr(second + 1);

  if (ComesBefore(a, a)) Fault("a name comes before itself");
  if (ComesBefore(a, b) && ComesBefore(b, a)) Fault("two names each come before the other");
  if (a != b && !ComesBefore(a, b) && !ComesBefore(b, a)) Fault("two names are neither way round");
  if (ComesBefore(a, b) && ComesBefore(b, c) && !ComesBefore(a, c))
    Fault("the order is not transitive");

  shell.path = std::string(all);
  SplitPath();
  if (Characters(shell.file_name) > 8 || Characters(shell.file_ext) > 4)
    Fault("a caption part longer than it may be");
  if (!shell.file_ext.empty() && shell.file_ext[0] != '.') Fault("an extension without its dot");
  // A slash alone separates; a colon or a backslash is a character of a name.
  std::string last = shell.path.substr(shell.path.find_last_of('/') + 1);
  if (last.compare(0, shell.file_name.size(), shell.file_name) != 0)
    Fault("the name is not the start of the last component");
  if (!StartsCharacter(last, shell.file_name.size())) Fault("the name cut inside a character");
  return 0;
}
