// SPDX-License-Identifier: MIT
// The JPEG files of a folder in the order a file manager shows them by name, and the next or
// previous one of a picture, as the browsing keys step through them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A name ending in ".jpg" or ".jpeg", in any case.
bool IsPictureName(std::string_view name);

// The order of names in a file manager: letters without regard to case, runs of digits by their
// value ("img2" before "img10"); equal names by their digits' leading zeros, then byte by byte,
// so that no two different names compare equal. Bytes beyond ASCII compare by value.
bool ComesBefore(std::string_view a, std::string_view b);

// The names of the picture files of `folder` ("" for the current folder), in that order. Hidden
// files (a leading dot), folders and broken links are left out; an unreadable folder has none.
std::vector<std::string> FolderPictures(const std::string& folder);

// The picture `step` places after (negative: before) `name` among `names` (sorted by ComesBefore),
// wrapping around at either end (or, without `wrap`, none beyond them); a name not among them
// counts as standing where it would be sorted. Null when there is no other picture there.
const std::string* NeighbourAmong(const std::vector<std::string>& names, const std::string& name,
                                  int step, bool wrap);
// The place of `name` among `names`, "(5/20)"; empty when it is not among them.
// PlaceText: the same text for the place counted from 0 among `count`.
std::string PlaceAmong(const std::vector<std::string>& names, const std::string& name);
std::string PlaceText(size_t place, size_t count);
// Puts `name` among `names` in its place, or takes it out; nothing when it is (or is not) there.
void InsertAmong(std::vector<std::string>* names, const std::string& name);
void EraseAmong(std::vector<std::string>* names, const std::string& name);

// The path of the picture `step` places after (negative: before) the file `path` in its folder,
// wrapping around at either end (or, without `wrap`, none beyond them), in the same form as
// `path` (its folder part kept as written). A file that is not in the list itself (deleted,
// hidden, or of another name) counts as standing where its name would be sorted. Empty when the
// folder has no other picture there.
std::string NeighbourPicture(const std::string& path, int step, bool wrap = true);

// The file's place among its folder's pictures, "(5/20)"; empty when it is not among them.
std::string PlaceInFolderText(const std::string& path);
