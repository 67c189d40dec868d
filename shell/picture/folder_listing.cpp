// SPDX-License-Identifier: MIT
#include "shell/picture/folder_listing.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/paths.h"
#include "platform/core/threads.h"
#include "platform/window/window.h"
#include "shell/folder_pictures.h"

namespace {

// What the folder's watch is told of: names coming and going, and the folder itself going.
constexpr uint32_t WATCHED = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                             IN_MOVE_SELF | IN_ONLYDIR;

// A listing made on a thread of its own, for the window's thread to take.
struct Made {
  std::mutex lock;
  std::vector<std::string> names;
};

// The window's thread's: the folder listed, its names once they have come, and its watch.
struct Listing {
  HWND window = nullptr;  // told of the listing
  bool entered = false;
  std::string folder;  // as SplitPathAt gives it: "" for the current folder, else ending in '/'
  bool listed = false;
  std::vector<std::string> names;
  int watch = -1;       // the inotify queue, read without waiting
  uint64_t making = 0;  // the listing under way
  std::shared_ptr<Made> made;
  // Files named together in place of a folder: their paths as given, in their order.
  bool given = false;
  std::vector<std::string> given_paths;
} listing;

uint64_t last_listing = 0;
std::atomic<int> listings_made{0};

// Lists the folder on its own thread, watching it first so that no change is lost between the
// two; the watch's news then repeat what the listing already has, which is harmless.
void MakeListing(HWND window, uint64_t number, std::string folder, int watch,
                 std::shared_ptr<Made> made) {
  KeepProcessSignalsFromThisThread();
  inotify_add_watch(watch, folder.empty() ? "." : folder.c_str(), WATCHED);
  close(watch);
  std::vector<std::string> names = FolderPictures(folder);
  ++listings_made;
  {
    std::lock_guard<std::mutex> hold(made->lock);
    made->names = std::move(names);
  }
  PostMessageFromThread(window, WM_FOLDER_LISTED, static_cast<WPARAM>(number), 0);
}

void CloseWatch() {
  if (listing.watch >= 0) close(listing.watch);
  listing.watch = -1;
}

void EnterFolder(HWND window, const std::string& folder);

// Takes in what the watch has heard since it was last read: names come and gone. A queue that
// overflowed has lost news, and the folder is listed afresh.
void ReadWatch() {
  if (listing.watch < 0 || !listing.listed) return;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ssize_t got = read(listing.watch, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        HWND window = listing.window;
        std::string folder = listing.folder;
        ForgetFolder();
        EnterFolder(window, folder);
        return;
      }
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        listing.names.clear();
        continue;
      }
      if (event->len == 0 || (event->mask & IN_ISDIR)) continue;
      std::string name = event->name;
      if (name[0] == '.' || !IsPictureName(name)) continue;
      if (event->mask & (IN_CREATE | IN_MOVED_TO))
        InsertAmong(&listing.names, name);
      else if (event->mask & (IN_DELETE | IN_MOVED_FROM))
        EraseAmong(&listing.names, name);
    }
  }
}

// The place of `path` among the files given, or none.
std::optional<size_t> PlaceAmongGiven(const std::string& path) {
  auto found = std::find(listing.given_paths.begin(), listing.given_paths.end(), path);
  if (found == listing.given_paths.end()) return std::nullopt;
  return static_cast<size_t>(found - listing.given_paths.begin());
}

bool InListedFolder(const std::string& path) {
  if (listing.given) return PlaceAmongGiven(path).has_value();
  return listing.entered && listing.listed && SplitPathAt(path).folder == listing.folder;
}

// The file `step` places from the one at `place` among the files given, in the order given.
std::string NeighbourAmongGiven(size_t place, int step, bool wrap) {
  const auto count = static_cast<long>(listing.given_paths.size());
  long next = static_cast<long>(place) + step;
  if (wrap)
    next = ((next % count) + count) % count;
  else if (next < 0 || next >= count)
    return "";
  if (next == static_cast<long>(place)) return "";
  return listing.given_paths[static_cast<size_t>(next)];
}

void EnterFolder(HWND window, const std::string& folder) {
  listing.window = window;
  listing.entered = true;
  listing.folder = folder;
  listing.making = ++last_listing;
  listing.made = std::make_shared<Made>();
  listing.watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  int thread_watch = listing.watch >= 0 ? dup(listing.watch) : -1;
  try {
    std::thread(MakeListing, window, listing.making, folder, thread_watch, listing.made).detach();
  } catch (const std::system_error&) {
    // No thread to be had: a folder with no other picture.
    if (thread_watch >= 0) close(thread_watch);
    listing.listed = true;
    listing.making = 0;
    return;
  }
  BeginAwaitedWork();
}

}  // namespace

void ListAmong(const std::vector<std::string>& paths) {
  ForgetFolder();
  listing.entered = listing.listed = true;
  listing.given = true;
  listing.given_paths = paths;
}

void ListFolderOf(HWND window, const std::string& path) {
  // A file among those given stays among them; another leaves them for its folder.
  if (listing.given && PlaceAmongGiven(path)) return;
  if (listing.given) ForgetFolder();
  std::string folder = SplitPathAt(path).folder;
  if (listing.entered && folder == listing.folder) {
    ReadWatch();
    return;
  }
  ForgetFolder();
  EnterFolder(window, folder);
}

bool FolderListed(const std::string& path) {
  return InListedFolder(path);
}

bool TakeFolderListing(WPARAM number) {
  if (!listing.entered || listing.making == 0 || static_cast<uint64_t>(number) != listing.making)
    return false;
  {
    std::lock_guard<std::mutex> hold(listing.made->lock);
    listing.names = std::move(listing.made->names);
  }
  listing.made.reset();
  listing.making = 0;
  listing.listed = true;
  EndAwaitedWork();
  return true;
}

std::string NeighbourInFolder(const std::string& path, int step, bool wrap) {
  if (!InListedFolder(path)) return "";
  if (listing.given) return NeighbourAmongGiven(*PlaceAmongGiven(path), step, wrap);
  ReadWatch();
  const std::string* next = NeighbourAmong(listing.names, SplitPathAt(path).name, step, wrap);
  return next != nullptr ? listing.folder + *next : "";
}

std::string PlaceInFolder(const std::string& path) {
  if (!InListedFolder(path)) return "";
  if (listing.given) return PlaceText(*PlaceAmongGiven(path), listing.given_paths.size());
  ReadWatch();
  return PlaceAmong(listing.names, SplitPathAt(path).name);
}

void ForgetInFolder(const std::string& path) {
  if (listing.given) {
    if (auto place = PlaceAmongGiven(path))
      listing.given_paths.erase(listing.given_paths.begin() + *place);
  } else if (InListedFolder(path)) {
    EraseAmong(&listing.names, SplitPathAt(path).name);
  }
}

int FolderListingsMade() {
  return listings_made.load();
}

void ForgetFolder() {
  if (listing.making != 0) EndAwaitedWork();
  CloseWatch();
  listing = Listing{};
}
