#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails if the archive named by its argument (the 1.1 decoder's) defines or uses any symbol of
# libjpeg (the library's entry points jpeg_*, its modules jinit_*, jsimd_* and tables) or of
# libexif (exif_*).
set -e
archive=$1
symbols=$(nm -A "$archive" 2>/dev/null) || { echo "nm cannot read $archive"; exit 1; }
[ -n "$symbols" ] || { echo "no symbols in $archive"; exit 1; }
found=$(printf '%s\n' "$symbols" |
        grep -E ' [A-Za-z] (jpeg_|jinit_|jsimd_|jcopy_|jdiv_round_up|jround_up|exif_)' || true)
if [ -n "$found" ]; then
  echo "the 1.1 decoder refers to libjpeg or libexif:"
  printf '%s\n' "$found"
  exit 1
fi
echo "no libjpeg or libexif symbol in $archive"
