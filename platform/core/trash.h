// SPDX-License-Identifier: MIT
// The desktop's trash, kept as file managers keep it (freedesktop.org's Trash folders with their
// .trashinfo records): a file moved there can be restored to where it was.
#pragma once

#include <string>

// Moves the file to the trash of its own file system: the home trash ($XDG_DATA_HOME/Trash) when
// the file is on the home's file system, else the file system's own (.Trash/UID or .Trash-UID at
// its top). False with the reason in `error` when it cannot; the file is then where it was.
bool MoveToTrash(const std::string& path, std::string* error);
