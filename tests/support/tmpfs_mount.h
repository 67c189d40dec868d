// SPDX-License-Identifier: MIT
// A tmpfs mounted over a folder for one test, where this process may mount one (as root): for
// a disk that is full or read-only.
#pragma once

#include <sys/mount.h>

#include <string>

class Mount {
 public:
  Mount(const std::string& folder, const char* options) : folder_(folder) {
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
  }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  ~Mount() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Mounted again read-only, its files kept; false where it cannot be.
  bool MakeReadOnly() {
    return mounted_ &&
           mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::string folder_;
  bool mounted_;
};
