// SPDX-License-Identifier: MIT
// The pictures of the current file's folder, in the file manager's order (shell/folder_pictures.h):
// listed off the window's thread once, when the folder is entered, and kept up to date by
// watching it (inotify), whose news the window's thread reads without waiting before it answers.
// So a step costs a search in memory, the same in a folder of ten pictures or of a hundred
// thousand, and never waits on the file system.
//
// WM_FOLDER_LISTED comes to the window when a listing has been made (wParam: the listing); the
// window awaits it meanwhile (platform/window/window.h).
#pragma once

#include <string>
#include <vector>

#include "platform/window/win_types.h"
#include "platform/window/window.h"

inline constexpr UINT WM_FOLDER_LISTED = WM_USER + 3;

// Files named together (on the command line) are listed in place of a folder, as given and in
// their order, until a file not among them is shown.
void ListAmong(const std::vector<std::string>& paths);
// Makes the folder of `path` the one listed: nothing to do when it is already (or `path` is among
// the files given), else its listing starts (and the one before is forgotten).
void ListFolderOf(HWND window, const std::string& path);
// Whether the folder of `path` is the one listed and its listing has come.
bool FolderListed(const std::string& path);
// On WM_FOLDER_LISTED: takes the listing in; false for one no longer wanted.
bool TakeFolderListing(WPARAM listing);

// As NeighbourPicture and PlaceInFolderText (shell/folder_pictures.h) say, from the listing of
// the folder of `path`, which must be listed.
std::string NeighbourInFolder(const std::string& path, int step, bool wrap = true);
std::string PlaceInFolder(const std::string& path);
// The file has gone (moved to the trash by the viewer): out of the listing at once.
void ForgetInFolder(const std::string& path);
// Forgets the folder, its listing and its watch.
void ForgetFolder();
// Test hook: the listings made so far.
int FolderListingsMade();
