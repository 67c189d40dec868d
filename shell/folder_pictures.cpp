// SPDX-License-Identifier: MIT
#include "shell/folder_pictures.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/paths.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

char Folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EndsWithFolded(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  std::string_view end = name.substr(name.size() - suffix.size());
  return std::equal(end.begin(), end.end(), suffix.begin(),
                    [](char a, char b) { return Folded(a) == b; });
}

// A run of digits from `at`, and the part of it after its leading zeros.
struct DigitRun {
  size_t end;
  std::string_view value;
  size_t zeros;
};

DigitRun ReadDigits(std::string_view name, size_t at) {
  size_t end = at;
  while (end < name.size() && IsDigit(name[end])) ++end;
  size_t first = at;
  while (first + 1 < end && name[first] == '0') ++first;
  return {end, name.substr(first, end - first), first - at};
}

// Negative, zero or positive as `a` sorts before, with or after `b` by value.
int CompareValues(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

// The comparison without the final byte-by-byte tie-break; `zeros` gets the first difference
// in leading zeros between runs of equal value.
int CompareNatural(std::string_view a, std::string_view b, int* zeros) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      DigitRun run_a = ReadDigits(a, i), run_b = ReadDigits(b, j);
      if (int order = CompareValues(run_a.value, run_b.value)) return order;
      if (*zeros == 0 && run_a.zeros != run_b.zeros) *zeros = run_a.zeros < run_b.zeros ? -1 : 1;
      i = run_a.end;
      j = run_b.end;
      continue;
    }
    auto ca = static_cast<unsigned char>(Folded(a[i])),
         cb = static_cast<unsigned char>(Folded(b[j]));
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

bool IsPictureName(std::string_view name) {
  return EndsWithFolded(name, ".jpg") || EndsWithFolded(name, ".jpeg");
}

bool ComesBefore(std::string_view a, std::string_view b) {
  int zeros = 0;
  if (int order = CompareNatural(a, b, &zeros)) return order < 0;
  if (zeros != 0) return zeros < 0;
  return a < b;
}

std::vector<std::string> FolderPictures(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator entries(folder.empty() ? fs::path(".") : fs::path(folder), error);
  for (fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
    std::string name = entries->path().filename().string();
    std::error_code ignored;
    if (name.empty() || name[0] == '.' || !IsPictureName(name) ||
        !entries->is_regular_file(ignored))
      continue;
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return ComesBefore(a, b); });
  return names;
}

namespace {

std::vector<std::string>::const_iterator PlaceOf(const std::vector<std::string>& names,
                                                 const std::string& name) {
  return std::lower_bound(
      names.begin(), names.end(), name,
      [](const std::string& a, const std::string& b) { return ComesBefore(a, b); });
}

}  // namespace

const std::string* NeighbourAmong(const std::vector<std::string>& names, const std::string& name,
                                  int step, bool wrap) {
  if (names.empty() || step == 0) return nullptr;
  auto place = PlaceOf(names, name);
  auto count = static_cast<long>(names.size());
  long index = place - names.begin();
  // Standing between two names, the first step forwards lands on the one after the gap.
  bool listed = place != names.end() && *place == name;
  if (!listed && step > 0) --index;
  long next = index + step;
  if (!wrap && (next < 0 || next >= count)) return nullptr;
  next = (next % count + count) % count;
  if (names[next] == name) return nullptr;
  return &names[next];
}

std::string PlaceAmong(const std::vector<std::string>& names, const std::string& name) {
  auto place = PlaceOf(names, name);
  if (place == names.end() || *place != name) return "";
  return PlaceText(static_cast<size_t>(place - names.begin()), names.size());
}

std::string PlaceText(size_t place, size_t count) {
  std::string text = "(";
  text += std::to_string(place + 1);
  text += "/";
  text += std::to_string(count);
  return text + ")";
}

void InsertAmong(std::vector<std::string>* names, const std::string& name) {
  auto place = PlaceOf(*names, name);
  if (place == names->end() || *place != name) names->insert(place, name);
}

void EraseAmong(std::vector<std::string>* names, const std::string& name) {
  auto place = PlaceOf(*names, name);
  if (place != names->end() && *place == name) names->erase(place);
}

std::string NeighbourPicture(const std::string& path, int step, bool wrap) {
  auto [folder, name] = SplitPathAt(path);
  const std::vector<std::string> names = FolderPictures(folder);
  const std::string* next = NeighbourAmong(names, name, step, wrap);
  return next != nullptr ? folder + *next : "";
}

std::string PlaceInFolderText(const std::string& path) {
  auto [folder, name] = SplitPathAt(path);
  return PlaceAmong(FolderPictures(folder), name);
}
