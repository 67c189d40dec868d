// SPDX-License-Identifier: MIT
// The third-party JPEG test files (KESTRIX_TESTDATA_DIR, ../shared/testdata/jpeg beside the
// repository). A clone on its own has none: the tests that compare with them are then skipped,
// each saying why, and the rest runs as usual.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

inline bool TestDataPresent() {
  std::error_code error;
  return std::filesystem::is_directory(KESTRIX_TESTDATA_DIR, error);
}

// At the start of a test (or of its fixture's SetUp) that reads the third-party files.
#define SKIP_WITHOUT_TEST_DATA()                                                          \
  do {                                                                                    \
    if (!TestDataPresent())                                                               \
      GTEST_SKIP() << "the third-party JPEG test files are not in " KESTRIX_TESTDATA_DIR; \
  } while (false)
