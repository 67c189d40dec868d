// SPDX-License-Identifier: MIT
#include "shell/save_turn.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "photo/orientation.h"
#include "photo/orientation_writer.h"
#include "platform/core/file.h"
#include "platform/core/file_replace.h"
#include "platform/core/format.h"
#include "platform/core/threads.h"
#include "platform/window/dialog.h"
#include "shell/display.h"
#include "shell/shell_state.h"
#include "shell/shown_picture.h"

namespace {

constexpr char BOX_TITLE[] = "Kestrix";
// A JPEG file read whole for its new header: at most this many bytes.
constexpr uint64_t LARGEST_FILE = uint64_t{1} << 31;

// What a save's thread gives back.
struct Outcome {
  std::mutex lock;
  std::string failure;  // empty once saved
};

// The save under way: its number, its file and the turn it writes.
struct Saving {
  uint64_t number = 0;
  std::string path;
  uint8_t turn = 1;
  std::shared_ptr<Outcome> outcome;
} saving;
uint64_t last_save = 0;
// Saves whose thread has not ended, the window's or not.
std::atomic<int> saves_running{0};

// Through the file layer, which opens only a regular file for the viewer (a FIFO put in the
// file's place is refused, never waited for).
std::optional<std::vector<uint8_t>> ReadWhole(const std::string& path) {
  InputFile* file = OpenInputFile(path.c_str());
  if (file == nullptr) return std::nullopt;
  uint64_t size = InputFileSize(file);
  std::optional<std::vector<uint8_t>> bytes;
  if (size <= LARGEST_FILE) {
    bytes.emplace(static_cast<size_t>(size));
    if (ReadInputFileAt(file, 0, bytes->data(), bytes->size()) != bytes->size()) bytes.reset();
  }
  CloseInputFile(file);
  return bytes;
}

// The orientation that shows the file's pixels as the view shows them now.
uint8_t OrientationToWrite(const std::vector<uint8_t>& jpeg, uint8_t turn, bool true_colour) {
  return true_colour ? ThenOrientation(OrientationOfJpeg(jpeg), turn) : turn;
}

std::string Save(const std::string& path, uint8_t turn, bool true_colour) {
  std::optional<std::vector<uint8_t>> jpeg = ReadWhole(path);
  if (!jpeg) return FormatText("Can't read %s...\n", path.c_str());
  std::optional<std::vector<uint8_t>> turned =
      WithOrientation(*jpeg, OrientationToWrite(*jpeg, turn, true_colour));
  if (!turned) return FormatText("%s has no JPEG header to hold the turn...\n", path.c_str());
  std::string reason;
  if (!ReplaceWholeFile(path, turned->data(), turned->size(), {.keep_times = true}, &reason))
    return FormatText("Can't save the turn to %s: %s\n", path.c_str(), reason.c_str());
  return "";
}

void SaveForWindow(HWND window, uint64_t number, std::string path, uint8_t turn, bool true_colour,
                   std::shared_ptr<Outcome> outcome) {
  KeepProcessSignalsFromThisThread();
  std::string failure = Save(path, turn, true_colour);
  {
    std::lock_guard<std::mutex> hold(outcome->lock);
    outcome->failure = std::move(failure);
  }
  PostMessageFromThread(window, WM_TURN_SAVED, static_cast<WPARAM>(number), 0);
  --saves_running;
}

}  // namespace

void SaveTurnCommand(HWND window) {
  // Nothing turned, or a save under way: nothing to do.
  if (display.image == nullptr || shown_picture.view_turn == 1 || saving.number != 0) return;
  saving.number = ++last_save;
  saving.path = shell.path;
  saving.turn = shown_picture.view_turn;
  saving.outcome = std::make_shared<Outcome>();
  ++saves_running;
  try {
    std::thread(SaveForWindow, window, saving.number, saving.path, saving.turn,
                shown_picture.true_colour, saving.outcome)
        .detach();
  } catch (const std::system_error&) {
    --saves_running;
    saving = Saving{};
    MessageBox(window, "out of memory...\n", BOX_TITLE, MB_OK);
    return;
  }
  BeginAwaitedWork();
}

void TurnSaved(HWND window, WPARAM number) {
  if (saving.number == 0 || static_cast<uint64_t>(number) != saving.number) return;
  std::string failure;
  {
    std::lock_guard<std::mutex> hold(saving.outcome->lock);
    failure = saving.outcome->failure;
  }
  Saving saved = std::move(saving);
  saving = Saving{};
  EndAwaitedWork();
  // The picture still shown, and not turned since: its file now stands as it does.
  if (failure.empty() && shell.path == saved.path && shown_picture.view_turn == saved.turn)
    shown_picture.view_turn = 1;
  if (!failure.empty()) MessageBox(window, failure.c_str(), BOX_TITLE, MB_OK);
}

bool TurnSavesEnded(std::chrono::milliseconds longest) {
  return ThreadsEndedWithin(saves_running, longest);
}

void SaveTurnEnded() {
  if (saving.number != 0) EndAwaitedWork();
  saving = Saving{};
}
