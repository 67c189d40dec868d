// SPDX-License-Identifier: MIT
// The file is read whole and parsed line by line: blank lines and comments (# or ;), [section]
// headers and key=value pairs. A write replaces the value of one key in the [view] section (or
// adds the section and the key) and writes every other byte back as it was, through a temporary
// file renamed over the old one, so that a choice is never half written; the old file's
// permissions, owner and links stay, and one viewer at a time reads, changes and writes.
#include "shell/remembered_choices.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/core/file_replace.h"
#include "platform/core/paths.h"
#include "shell/viewer_state.h"

namespace {

namespace fs = std::filesystem;

constexpr char VIEW_SECTION[] = "view";
constexpr char FILE_HEADING[] =
    "# The choices the Kestrix viewer remembers; it writes this file when one of them changes.";
constexpr int LONGEST_DELAY = 3600;
// The largest file read: a file of choices takes a few hundred bytes.
constexpr size_t MOST_BYTES = 64 << 10;

// Where writes go: set by LoadRememberedChoices.
std::string remembered_path;

std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

struct Line {
  std::string text;     // as it stands in the file
  std::string section;  // the section it stands in
  std::string key;      // for a key=value line
  std::string value;
};

// The file's lines; false when one of them is neither blank, a comment, a section nor a pair.
bool ParseLines(const std::string& contents, std::vector<Line>* lines) {
  std::istringstream in(contents);
  std::string text, section;
  bool sound = true;
  while (std::getline(in, text)) {
    Line line{text, section, "", ""};
    std::string trimmed = Trimmed(text);
    if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';') {
      // nothing to read
    } else if (trimmed.front() == '[' && trimmed.back() == ']') {
      section = Trimmed(trimmed.substr(1, trimmed.size() - 2));
      line.section = section;
    } else if (size_t equals = trimmed.find('='); equals != std::string::npos && equals > 0) {
      line.key = Trimmed(trimmed.substr(0, equals));
      line.value = Trimmed(trimmed.substr(equals + 1));
    } else {
      sound = false;
    }
    lines->push_back(std::move(line));
  }
  return sound;
}

std::optional<bool> ReadFlag(const std::string& value) {
  if (value == "yes" || value == "true" || value == "1") return true;
  if (value == "no" || value == "false" || value == "0") return false;
  return std::nullopt;
}

std::optional<int> ReadDelay(const std::string& value) {
  char* end = nullptr;
  long seconds = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || seconds < 1 || seconds > LONGEST_DELAY) return std::nullopt;
  return static_cast<int>(seconds);
}

// The values of the [view] section, into a copy of the viewer's state; false for a known key with
// a value it cannot take. Unknown keys are some later version's, and left alone.
bool ReadChoices(const std::vector<Line>& lines, ViewerState* choices) {
  for (const Line& line : lines) {
    if (line.section != VIEW_SECTION || line.key.empty()) continue;
    if (line.key == TRUE_COLOUR_KEY || line.key == FIT_TO_WINDOW_KEY ||
        line.key == CONFIRM_DELETE_KEY) {
      std::optional<bool> flag = ReadFlag(line.value);
      if (!flag) return false;
      if (line.key == TRUE_COLOUR_KEY) choices->true_colour_option = *flag;
      if (line.key == FIT_TO_WINDOW_KEY) choices->zoom_to_window_option = *flag;
      if (line.key == CONFIRM_DELETE_KEY) choices->confirm_delete = *flag;
    } else if (line.key == SLIDESHOW_DELAY_KEY) {
      std::optional<int> delay = ReadDelay(line.value);
      if (!delay) return false;
      choices->slideshow_delay = *delay;
    }
  }
  return true;
}

// The file's whole contents, or nullopt when it cannot be read (a missing file reads as empty)
// or is larger than any file of choices needs.
std::optional<std::string> ReadFile(const std::string& path, std::string* reason) {
  std::error_code error;
  if (!fs::exists(path, error)) return std::string();
  std::ifstream in(path, std::ios::binary);
  if (!fs::is_regular_file(path, error) || !in) {
    *reason = "cannot be read";
    return std::nullopt;
  }
  std::string contents(MOST_BYTES + 1, '\0');
  in.read(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (in.bad()) {
    *reason = "cannot be read";
    return std::nullopt;
  }
  contents.resize(static_cast<size_t>(in.gcount()));
  if (contents.size() > MOST_BYTES) {
    *reason =
        "is larger than a file of choices can be (" + std::to_string(MOST_BYTES >> 10) + " KiB)";
    return std::nullopt;
  }
  return contents;
}

void Warn(const std::string& path, const std::string& what) {
  std::fprintf(stderr, "kestrix: %s %s; the choices it holds are not used\n", path.c_str(),
               what.c_str());
}

// The lines with `key` set to `value` in the [view] section: on the key's last line, which is
// the one read where the key stands twice, every other line as it was.
std::string WithValue(const std::vector<Line>& lines, const std::string& key,
                      const std::string& value) {
  std::string out;
  size_t last_in_view = std::string::npos, last_of_key = std::string::npos;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].section != VIEW_SECTION) continue;
    if (!Trimmed(lines[i].text).empty()) last_in_view = i;
    if (lines[i].key == key) last_of_key = i;
  }
  bool set = last_of_key != std::string::npos;
  std::vector<std::string> texts;
  for (size_t i = 0; i < lines.size(); ++i)
    texts.push_back(i == last_of_key ? key + "=" + value : lines[i].text);
  if (!set && last_in_view != std::string::npos) {
    texts.insert(texts.begin() + static_cast<long>(last_in_view) + 1, key + "=" + value);
  } else if (!set) {
    if (texts.empty()) texts.emplace_back(FILE_HEADING);
    texts.push_back("[" + std::string(VIEW_SECTION) + "]");
    texts.push_back(key + "=" + value);
  }
  for (const std::string& text : texts) out += text + "\n";
  return out;
}

// Writes the file whole (through a temporary file, or in place for one with other hard links),
// making its folder where it is missing. An error's reason in `reason`.
bool WriteWhole(const std::string& path, const std::string& contents, std::string* reason) {
  return ReplaceWholeFile(path, reinterpret_cast<const uint8_t*>(contents.data()), contents.size(),
                          {.make_folder = true}, reason);
}

// Holds the folder of the file written (its link's target's) for one viewer's read, change and
// write at a time: two viewers changing choices at once keep both changes. No file is made for
// it: the lock is on the folder itself.
class FolderLock {
 public:
  explicit FolderLock(const std::string& path) {
    std::error_code error;
    fs::path folder = fs::path(PathWrittenThrough(path)).parent_path();
    fs::create_directories(folder, error);
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);  // which lets the lock go
  }

 private:
  int fd_ = -1;
};

}  // namespace

std::string RememberedChoicesPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // The XDG rule: a relative XDG_CONFIG_HOME is to be ignored.
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    base = std::string(home) + "/.config";
  } else {
    return "";
  }
  return base + "/kestrix/kestrix.conf";
}

void LoadRememberedChoices() {
  remembered_path = RememberedChoicesPath();
  if (remembered_path.empty()) return;
  std::string reason;
  std::optional<std::string> contents = ReadFile(remembered_path, &reason);
  if (!contents) {
    Warn(remembered_path, reason);
    return;
  }
  std::vector<Line> lines;
  ViewerState choices = viewer;
  if (!ParseLines(*contents, &lines) || !ReadChoices(lines, &choices)) {
    Warn(remembered_path, "is damaged");
    return;
  }
  viewer.true_colour_option = choices.true_colour_option;
  viewer.zoom_to_window_option = choices.zoom_to_window_option;
  viewer.confirm_delete = choices.confirm_delete;
  viewer.slideshow_delay = choices.slideshow_delay;
}

void RememberChoice(const char* key, const std::string& value) {
  if (remembered_path.empty()) return;
  FolderLock held(remembered_path);
  std::string reason;
  std::optional<std::string> contents = ReadFile(remembered_path, &reason);
  std::vector<Line> lines;
  if (contents) ParseLines(*contents, &lines);
  if (!contents || !WriteWhole(remembered_path, WithValue(lines, key, value), &reason))
    std::fprintf(stderr, "kestrix: the choice cannot be remembered in %s: %s\n",
                 remembered_path.c_str(), reason.c_str());
}

void StopRememberingChoices() {
  remembered_path.clear();
}

void RememberChoice(const char* key, bool value) {
  RememberChoice(key, std::string(value ? "yes" : "no"));
}
