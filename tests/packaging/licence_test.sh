#!/bin/sh
# SPDX-License-Identifier: MIT
# The licence: LICENSE holds the MIT licence of the Kestrix developers, and every source file of
# the repository names it in its first lines (after a #! line, if any).
#   licence_test.sh SOURCE_FOLDER
set -e
cd "$1"
grep -q '^MIT License$' LICENSE || { echo "LICENSE is not the MIT licence"; exit 1; }
grep -q '^Copyright (c) [0-9]* The Kestrix developers$' LICENSE ||
  { echo "LICENSE names no copyright of the Kestrix developers"; exit 1; }
missing=$(git ls-files '*.cpp' '*.h' '*.inc' '*.sh' '*.py' '*.cmake' 'CMakeLists.txt' \
  '*/CMakeLists.txt' '.ci/run' | while read -r file; do
  head -2 "$file" | grep -q 'SPDX-License-Identifier: MIT' || echo "$file"
done)
if [ -n "$missing" ]; then
  echo "source files that do not name the licence:"
  echo "$missing"
  exit 1
fi
echo "LICENSE is MIT, and every source file names it"
