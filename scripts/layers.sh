#!/bin/sh
# SPDX-License-Identifier: MIT
# The ties between the project's folders, and a check that they run one way.
#   scripts/layers.sh includes          the folder graph of the #include lines
#   scripts/layers.sh headers           the same, with the header that each tie includes
#   scripts/layers.sh symbols BUILD     the folder graph of the object files in BUILD: which
#                                       folder's objects define the symbols that another
#                                       folder's objects use (the ties that the linker makes)
#   scripts/layers.sh check [BUILD]     exits 1 when a tie runs against the layers
# Folders: decoder (with its rooms decoder/fast, decoder/simd, decoder/parallel), output,
# truecolour, platform/core, platform/window (with its backends), shell, cli; the tests, the
# benchmark and the fuzz targets may use any of them and are left out of the check.
set -e
cd "$(dirname "$0")/.."

# The folder of a path: the decoder's rooms and platform's two layers apart, the window layer's
# backends with it.
folder_of() {
  sed -E -e 's,^\./,,' -e 's,^(decoder/(fast|simd|parallel)|platform/[a-z]+|[a-z]+)/.*,\1,'
}

# "FROM HEADER" for every project #include of a header in another folder.
include_headers() {
  find decoder output truecolour platform shell cli tests bench fuzz \
    \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -print |
    while read -r file; do
      from=$(echo "$file" | folder_of)
      sed -n 's,^#include "\([^"]*\)".*,\1,p' "$file" | sed "s,^,$from ,"
    done | while read -r from header; do
      [ "$from" != "$(echo "$header" | folder_of)" ] && echo "$from $header"
    done | sort -u
}

# "FROM TO" for every project #include between two folders.
include_edges() {
  include_headers | while read -r from header; do
    echo "$from $(echo "$header" | folder_of)"
  done | sort -u
}

# "FROM TO" for every symbol that an object of one folder uses and an object of another defines.
symbol_edges() {
  build=$1
  tmp=$(mktemp -d)
  find "$build" -name '*.o' -path '*.dir/*' | grep -v -e '/tests/' -e '/bench/' -e '/fuzz/' |
    while read -r object; do
      source=$(echo "$object" | sed -e 's,.*\.dir/,,' -e 's,\.o$,,')
      from=$(echo "$source" | folder_of)
      nm --defined-only -g "$object" 2>/dev/null |
        awk -v f="$from" 'NF == 3 { print $3, f }' >> "$tmp/defined"
      nm -u "$object" 2>/dev/null | awk -v f="$from" '{ print $NF, f }' >> "$tmp/used"
    done
  sort -u "$tmp/defined" > "$tmp/defined.sorted"
  sort -u "$tmp/used" > "$tmp/used.sorted"
  # used: symbol user; defined: symbol definer
  join "$tmp/used.sorted" "$tmp/defined.sorted" | awk '$2 != $3 { print $2, $3 }' | sort -u
  rm -rf "$tmp"
}

# Ties that run against the layers. The decoder is the 1.1 core and its public face (decoder/)
# with three rooms: the fast entropy path (decoder/fast), the SIMD transforms (decoder/simd) and
# the parallel decode (decoder/parallel). The core reaches each room through its header (the scan
# driver, the block reconstruction); the SIMD transforms use only the core's records; the fast
# path the core, the output stage (the sequential path writes through the 1.1 writers) and
# platform/core (its own reads of the file); the parallel decode those and the fast path, whose
# MCU runs its workers share; nothing outside the decoder uses a room. The decoder and the output stage use only each other
# (the scan driver calls the writers) and platform/core; the true-colour decoder only
# platform/core and the decoder's public face (decoder/decoder.h: the size modes and their
# automatic rule), and nothing uses it but the shell and the command line; platform/core uses
# nothing of the project; the window layer nothing but platform/core; only the shell uses the
# window layer.
forbidden() {
  awk '
    $2 ~ /^decoder\// && $1 !~ /^(decoder|tests|bench|fuzz)/ { print; next }
    $1 == "decoder" && $2 !~ /^decoder\// && $2 != "output" && $2 != "platform/core" { print; next }
    $1 == "decoder/simd" && $2 != "decoder" { print; next }
    $1 == "decoder/fast" && $2 != "decoder" && $2 != "output" && $2 != "platform/core" {
      print; next
    }
    $1 == "decoder/parallel" && $2 == "decoder/simd" { print; next }
    $1 == "decoder/parallel" && $2 !~ /^decoder/ && $2 != "output" && $2 != "platform/core" {
      print; next
    }
    $1 == "output" && $2 != "decoder" && $2 != "platform/core" { print; next }
    $1 == "truecolour" && $2 != "decoder" && $2 != "platform/core" { print; next }
    $1 == "platform/core" { print; next }
    $1 == "platform/window" && $2 != "platform/core" { print; next }
    $1 == "cli" && ($2 == "shell" || $2 == "platform/window") { print; next }
    $1 == "shell" && $2 == "cli" { print; next }
  '
}

case "$1" in
  includes)
    include_edges
    ;;
  headers)
    include_headers
    ;;
  symbols)
    symbol_edges "${2:?usage: scripts/layers.sh symbols BUILD}"
    ;;
  check)
    bad=$(include_edges | forbidden)
    if [ -n "$2" ]; then bad="$bad$(symbol_edges "$2" | forbidden | sed 's/$/ (link)/')"; fi
    if [ -n "$bad" ]; then
      echo "ties against the layers:" >&2
      echo "$bad" >&2
      exit 1
    fi
    echo "the folders' ties run one way"
    ;;
  *)
    echo "usage: scripts/layers.sh includes | headers | symbols BUILD | check [BUILD]" >&2
    exit 2
    ;;
esac
