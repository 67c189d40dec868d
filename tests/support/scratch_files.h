// Files that the end-to-end tests write: all in the test program's folder, which is removed when
// the program ends.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/pictures.h"

inline std::string ScratchPath(const std::string& name) {
  return TestFolder() + "/" + name;
}

class RemoveTestFolder : public ::testing::Environment {
 public:
  void TearDown() override { RunCommand("rm -rf '" + TestFolder() + "'"); }
};

inline ::testing::Environment* const remove_test_folder =
    ::testing::AddGlobalTestEnvironment(new RemoveTestFolder);
