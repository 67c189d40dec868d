#!/bin/sh
# SPDX-License-Identifier: MIT
# The ties between the project's folders, and a check that they run one way.
#   scripts/layers.sh includes          the folder graph of the #include lines
#   scripts/layers.sh headers           the same, with the header that each tie includes
#   scripts/layers.sh symbols BUILD     the folder graph of the object files in BUILD: which
#                                       folder's objects define the symbols that another
#                                       folder's objects use (the ties that the linker makes)
#   scripts/layers.sh check [BUILD]     exits 1 when a tie runs against the layers
# Folders: decoder (with its rooms decoder/fast, decoder/simd, decoder/parallel), output, photo,
# truecolour, platform/core, platform/window (with its backends), shell, cli; the tests, the
# benchmark and the fuzz targets may use any of them and are left out of the check. The check
# looks at the folders that each tie joins and at the header that it includes (see forbidden).
set -e
cd "$(dirname "$0")/.."

# The folder of a path: the decoder's rooms and platform's two layers apart, the window layer's
# backends with it.
folder_of() {
  sed -E -e 's,^\./,,' -e 's,^(decoder/(fast|simd|parallel)|platform/[a-z]+|[a-z]+)/.*,\1,'
}

# "FROM HEADER" for every project #include of a header in another folder.
include_headers() {
  find decoder output photo truecolour platform shell cli tests bench fuzz \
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

# Ties that run against the layers, from "FROM TO" lines of folders.
#
# The decoder is the 1.1 core and its public face (decoder/) with three rooms: the fast entropy
# path (decoder/fast), the SIMD transforms (decoder/simd) and the parallel decode
# (decoder/parallel). The core uses the output stage (the scan driver calls the writers) and
# platform/core; the SIMD transforms only the core's records; the fast path the core, the output
# stage (the sequential path writes through the 1.1 writers) and platform/core (its own reads of
# the file); the parallel decode those and the fast path, whose MCU runs its workers share. The
# output stage uses platform/core alone. The photo details use platform/core and the decoder's
# marker codes; the true-colour decoder platform/core, the photo details and the decoder's
# public face (the size modes and their automatic rule, the thread count, the marker codes).
# platform/core uses nothing of the project; the window layer nothing but platform/core; only the
# shell uses the window layer, and the command line never uses the shell.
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
    $1 == "output" && $2 != "platform/core" { print; next }
    $1 == "photo" && $2 != "decoder" && $2 != "platform/core" { print; next }
    $1 == "truecolour" && $2 != "decoder" && $2 != "photo" && $2 != "platform/core" {
      print; next
    }
    $1 == "platform/core" { print; next }
    $1 == "platform/window" && $2 != "platform/core" { print; next }
    $1 == "cli" && ($2 == "shell" || $2 == "platform/window") { print; next }
    $1 == "shell" && $2 == "cli" { print; next }
  '
}

# Headers included against the faces of their folders, from "FROM HEADER" lines: what another
# folder may include of each. From outside the decoder, only its public face and its marker
# codes; from the decoder's core, each room's entry (the fast path's scan, its lookups and their
# record; the parallel scan; the SIMD transforms), while the rooms use the core's records freely;
# from outside the output stage and the decoder, only the output image; of the photo details,
# all but the EXIF reader, which is theirs; of the true-colour decoder, only its public face; of
# the window layer, never a backend's own header.
forbidden_headers() {
  awk '
    function folder(path) {
      if (match(path, /^(decoder\/(fast|simd|parallel)|platform\/[a-z]+|[a-z]+)\//))
        return substr(path, 1, RLENGTH - 1)
      return path
    }
    $1 ~ /^(tests|bench|fuzz)$/ { next }
    {
      to = folder($2)
    }
    to ~ /^decoder/ && $1 !~ /^decoder/ &&
        $2 != "decoder/decoder.h" && $2 != "decoder/markers.h" { print; next }
    $1 == "decoder" && to == "decoder/fast" && $2 != "decoder/fast/fast_scan.h" &&
        $2 != "decoder/fast/huffman_lookup.h" && $2 != "decoder/fast/lookup_entries.h" {
      print; next
    }
    $1 == "decoder" && to == "decoder/parallel" && $2 != "decoder/parallel/parallel_scan.h" {
      print; next
    }
    $1 == "decoder" && to == "decoder/simd" && $2 != "decoder/simd/transform_simd.h" {
      print; next
    }
    to == "output" && $1 !~ /^decoder/ && $2 != "output/output_image.h" { print; next }
    to == "photo" && $1 != "photo" && $2 == "photo/exif_reader.h" { print; next }
    to == "truecolour" && $1 != "truecolour" && $2 != "truecolour/true_colour.h" { print; next }
    $2 ~ /^platform\/window\/(qt|headless)\// && $1 != "platform/window" { print; next }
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
    bad=$(include_edges | forbidden)$(include_headers | forbidden_headers | sed 's/$/ (header)/')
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
