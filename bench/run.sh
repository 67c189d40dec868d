#!/bin/sh
# The benchmark: builds Kestrix, makes the pictures, checks that kestrix-decode still gives the
# recorded output for every one of them in every mode, then times whole processes against
# djpeg and stb_image and prints the table. See bench/README.md.
#   bench/run.sh [--record]     (--record rewrites bench/checksums.txt instead of checking it)
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${KESTRIX_BENCH_BUILD:-$ROOT/build-bench}
PICTURES=$BUILD/pictures
RUNS=${KESTRIX_BENCH_RUNS:-15}
JOBS=$(nproc 2>/dev/null || echo 2)

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS"
bench/make_pictures.sh "$BUILD/bench/kestrix-make-photo" "$PICTURES"

KESTRIX=$BUILD/kestrix-decode
STB=$BUILD/bench/stb-decode

# Exactness first: the BMP file of every picture in every mode, as recorded.
SUMS=$BUILD/checksums.txt
: > "$SUMS"
for file in grey 444 422 420 420-restarts; do
  echo "$(sha256sum < "$PICTURES/$file.jpg" | cut -c1-64) $file.jpg jpeg" >> "$SUMS"
  for size in full half auto; do
    for colour in colour grey; do
      flag=
      [ $colour = grey ] && flag=--gray
      "$KESTRIX" $flag --size $size "$PICTURES/$file.jpg" "$BUILD/out.bmp"
      echo "$(sha256sum < "$BUILD/out.bmp" | cut -c1-64) $file.jpg $size/$colour" >> "$SUMS"
    done
  done
done
rm -f "$BUILD/out.bmp"
if [ "$1" = "--record" ]; then
  cp "$SUMS" bench/checksums.txt
  echo "recorded bench/checksums.txt"
elif ! diff -u bench/checksums.txt "$SUMS"; then
  echo "kestrix-decode's output differs from bench/checksums.txt" >&2
  exit 1
else
  echo "kestrix-decode's output: as recorded in bench/checksums.txt"
fi

# Whole processes, each writing to /dev/null: case name, target ratio, then the three commands
# (an empty stb command when stb_image has no such mode).
TIMINGS=$BUILD/timings
rm -rf "$TIMINGS"
mkdir -p "$TIMINGS"
run_case() {
  name=$1 target=$2 kestrix=$3 djpeg=$4 stb=$5
  set -- "$kestrix" "$djpeg"
  [ -n "$stb" ] && set -- "$@" "$stb"
  hyperfine -N --warmup 3 --runs "$RUNS" --export-json "$TIMINGS/$name.json" "$@" >/dev/null
  {
    echo "$target"
    for command in "$kestrix" "$djpeg" "$stb"; do
      if [ -n "$command" ]; then
        # shellcheck disable=SC2086
        /usr/bin/time -f %M $command 2>&1 >/dev/null | tail -1
      else
        echo -
      fi
    done
  } > "$TIMINGS/$name.extra"
}
P=$PICTURES
for file in grey 444 422 420 420-restarts; do
  stb_flag=
  [ $file = grey ] && stb_flag=--grey
  run_case "$file.jpg-full" 0.8 "$KESTRIX --size full $P/$file.jpg /dev/null" \
    "djpeg -bmp -outfile /dev/null $P/$file.jpg" "$STB $stb_flag $P/$file.jpg /dev/null"
done
run_case "420.jpg-half" 0.5 "$KESTRIX --size half $P/420.jpg /dev/null" \
  "djpeg -bmp -scale 1/2 -outfile /dev/null $P/420.jpg" ""
run_case "420.jpg-grey" 0.6 "$KESTRIX --gray --size full $P/420.jpg /dev/null" \
  "djpeg -bmp -grayscale -outfile /dev/null $P/420.jpg" "$STB --grey $P/420.jpg /dev/null"

# True colour against djpeg -bmp with the same options: no slower (target ratio 1.0).
for file in grey 444 422 420 420-progressive; do
  run_case "$file.jpg-tc-full" 1.0 "$KESTRIX --true-colour --size full $P/$file.jpg /dev/null" \
    "djpeg -bmp -outfile /dev/null $P/$file.jpg" ""
done
run_case "420.jpg-tc-half" 1.0 "$KESTRIX --true-colour --size half $P/420.jpg /dev/null" \
  "djpeg -bmp -scale 1/2 -outfile /dev/null $P/420.jpg" ""
run_case "420.jpg-tc-grey" 1.0 "$KESTRIX --true-colour --gray --size full $P/420.jpg /dev/null" \
  "djpeg -bmp -grayscale -outfile /dev/null $P/420.jpg" ""

# From launch to the picture shown in the viewer, under Xvfb, on the 12-megapixel picture at the
# automatic (half) size, in each view.
LAUNCH=$BUILD/bench/kestrix-launch-bench
LAUNCH_RUNS=${KESTRIX_BENCH_LAUNCH_RUNS:-9}
if [ -x "$LAUNCH" ]; then
  "$LAUNCH" "$BUILD/kestrix" "$KESTRIX" "$P/420.jpg" "$LAUNCH_RUNS" > "$TIMINGS/launch-1.1.txt"
  "$LAUNCH" "$BUILD/kestrix" "$KESTRIX" "$P/420.jpg" "$LAUNCH_RUNS" --true-colour \
    > "$TIMINGS/launch-true-colour.txt"
fi

python3 bench/table.py "$TIMINGS" "$PICTURES"
