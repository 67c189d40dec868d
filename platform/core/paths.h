// SPDX-License-Identifier: MIT
// Splitting a file's path into its folder part and its final component: one rule for the
// command line, its BMP writer and the viewer's folder browsing and captions.
#pragma once

#include <string>

struct PathParts {
  std::string folder;  // up to and with the last separator ("pics/"), empty when there is none
  std::string name;    // what follows it
};

// Splits at the last of `separators`.
PathParts SplitPathAt(const std::string& path, const char* separators = "/");
// The folder that a path names its file in: "pics" for "pics/a.jpg", "/" for "/a.jpg", empty
// for a plain name.
std::string FolderOfPath(const std::string& path);
// The path from the root, as the user would give it elsewhere: a relative one joined to the
// current folder, "." and ".." taken out by their names (links are not followed, so that a link's
// own name stays); the path itself when the current folder cannot be known.
std::string AbsolutePath(const std::string& path);
// The file that writing to `path` writes: the target of a symbolic link, followed to its end
// (also where the last target does not exist yet), else `path` itself; so that a file replaced
// by a new one leaves the user's links as they are.
std::string PathWrittenThrough(const std::string& path);
