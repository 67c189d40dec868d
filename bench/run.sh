#!/bin/sh
# SPDX-License-Identifier: MIT
# The benchmark: builds Kestrix, makes the pictures, checks that kestrix-decode still gives the
# recorded output for every one of them in every mode and with every thread count, then times
# whole processes against djpeg and stb_image and prints the tables. See bench/README.md.
#   bench/run.sh [--record]     (--record rewrites bench/checksums.txt instead of checking it)
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${KESTRIX_BENCH_BUILD:-$ROOT/build-bench}
PICTURES=$BUILD/pictures
RUNS=${KESTRIX_BENCH_RUNS:-15}
JOBS=$(nproc 2>/dev/null || echo 2)
# "All threads": what kestrix-decode takes by default, the online cores up to 16.
ALL=$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)
[ "$ALL" -gt 16 ] && ALL=16

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS"
bench/make_pictures.sh "$BUILD/bench/kestrix-make-photo" "$PICTURES"

KESTRIX=$BUILD/kestrix-decode
STB=$BUILD/bench/stb-decode
FILES="grey 444 422 420 420-restarts big-420"

# Exactness first: the BMP file of every picture in every mode, as recorded, with the sequential
# decoder and with 2, 3, 8 and all threads, on the processor's paths and on the baseline x86-64
# ones.
SUMS=$BUILD/checksums.txt
: > "$SUMS"
for file in $FILES; do
  echo "$(sha256sum < "$PICTURES/$file.jpg" | cut -c1-64) $file.jpg jpeg" >> "$SUMS"
  for size in full half auto; do
    for colour in colour grey; do
      flag=
      [ $colour = grey ] && flag=--gray
      "$KESTRIX" --threads 1 $flag --size $size "$PICTURES/$file.jpg" "$BUILD/out.bmp"
      sum=$(sha256sum < "$BUILD/out.bmp" | cut -c1-64)
      echo "$sum $file.jpg $size/$colour" >> "$SUMS"
      for threads in 1 2 3 8 $ALL; do
        for baseline in "" 1; do
          [ "$threads$baseline" = 1 ] && continue
          # (KESTRIX_BASELINE set to anything, even empty, forces the baseline paths.)
          if [ -n "$baseline" ]; then
            KESTRIX_BASELINE=1 "$KESTRIX" --threads "$threads" $flag --size $size \
              "$PICTURES/$file.jpg" "$BUILD/out.bmp"
          else
            "$KESTRIX" --threads "$threads" $flag --size $size "$PICTURES/$file.jpg" \
              "$BUILD/out.bmp"
          fi
          if [ "$(sha256sum < "$BUILD/out.bmp" | cut -c1-64)" != "$sum" ]; then
            echo "$file.jpg $size/$colour: $threads threads${baseline:+ (baseline)} differ" >&2
            exit 1
          fi
        done
      done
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
  echo "kestrix-decode's output: as recorded in bench/checksums.txt, with 1, 2, 3, 8 and $ALL" \
    "threads, on both paths"
fi

TIMINGS=$BUILD/timings
rm -rf "$TIMINGS"
mkdir -p "$TIMINGS"

# Peak resident size in KiB of one run of a command (- for none).
peak_memory() {
  if [ -n "$1" ]; then
    # shellcheck disable=SC2086
    /usr/bin/time -f %M $1 2>&1 >/dev/null | tail -1
  else
    echo -
  fi
}

# Whole processes, each writing to /dev/null, in one hyperfine run: the kestrix commands, djpeg
# and stb_image (an empty stb command when stb_image has no such mode). The .extra file holds the
# targets, then the peak memory of each command.
time_commands() {
  name=$1 targets=$2
  shift 2
  hyperfine -N --warmup 3 --runs "$RUNS" --export-json "$TIMINGS/$name.json" "$@" >/dev/null
  {
    echo "$targets"
    for command in "$@"; do peak_memory "$command"; done
  } > "$TIMINGS/$name.extra"
}
# The 1.1 decoder on 1 thread, on 8 and on all (its default), with a target for each, against
# djpeg and stb_image.
run_case() {
  name=$1 target1=$2 target8=$3 target_all=$4 kestrix=$5 djpeg=$6 stb=$7
  set -- "$KESTRIX --threads 1 $kestrix" "$KESTRIX --threads 8 $kestrix" "$KESTRIX $kestrix" \
    "$djpeg"
  [ -n "$stb" ] && set -- "$@" "$stb"
  time_commands "$name" "$target1 $target8 $target_all" "$@"
  [ -n "$stb" ] || echo - >> "$TIMINGS/$name.extra"
}
# One kestrix command with one target against djpeg.
run_single_case() {
  name=$1 target=$2 kestrix=$3 djpeg=$4
  time_commands "$name" "$target" "$kestrix" "$djpeg"
  echo - >> "$TIMINGS/$name.extra"
}
P=$PICTURES
# Targets: 1 thread, 8 threads, all threads.
for file in grey 444 422 420 420-restarts big-420; do
  stb_flag=
  [ $file = grey ] && stb_flag=--grey
  case $file in
    grey) targets="0.6 0.18 0.15" ;;
    444) targets="0.55 0.14 0.12" ;;
    422) targets="0.55 0.13 0.11" ;;
    420) targets="0.5 0.12 0.10" ;;
    420-restarts) targets="0.5 0.10 0.08" ;;
    big-420) targets="0.5 0.10 0.07" ;;
  esac
  # shellcheck disable=SC2086
  run_case "$file.jpg-full" $targets "--size full $P/$file.jpg /dev/null" \
    "djpeg -bmp -outfile /dev/null $P/$file.jpg" "$STB $stb_flag $P/$file.jpg /dev/null"
done
run_case "420.jpg-half" 0.5 0.10 0.09 "--size half $P/420.jpg /dev/null" \
  "djpeg -bmp -scale 1/2 -outfile /dev/null $P/420.jpg" ""
run_case "420.jpg-grey" 0.6 0.12 0.10 "--gray --size full $P/420.jpg /dev/null" \
  "djpeg -bmp -grayscale -outfile /dev/null $P/420.jpg" "$STB --grey $P/420.jpg /dev/null"

# The speed-up against the thread count, for the 12- and the 192-megapixel picture.
for file in 420 big-420; do
  set --
  for threads in 1 2 4 8 $ALL; do
    set -- "$@" "$KESTRIX --threads $threads --size full $P/$file.jpg /dev/null"
  done
  hyperfine -N --warmup 3 --runs "$RUNS" --export-json "$TIMINGS/speedup-$file.jpg.json" \
    "$@" >/dev/null
done

# True colour against djpeg -bmp with the same options, on one thread (at most 0.8 of djpeg's
# time) and on all (the default; a sequential file decodes in stripes).
run_true_colour_case() {
  name=$1 target1=$2 target_all=$3 options=$4 djpeg=$5
  time_commands "$name" "$target1 $target_all" \
    "$KESTRIX --true-colour --threads 1 $options /dev/null" \
    "$KESTRIX --true-colour $options /dev/null" "$djpeg"
}
for case in "grey 0.35" "444 0.35" "422 0.35" "420 0.35" "420-restarts 0.25" \
  "420-progressive 0.9" "big-420 0.30"; do
  # shellcheck disable=SC2086
  set -- $case
  run_true_colour_case "$1.jpg-tc-full" 0.8 "$2" "--size full $P/$1.jpg" \
    "djpeg -bmp -outfile /dev/null $P/$1.jpg"
done
run_true_colour_case "420.jpg-tc-half" 0.8 0.35 "--size half $P/420.jpg" \
  "djpeg -bmp -scale 1/2 -outfile /dev/null $P/420.jpg"
run_true_colour_case "420-restarts.jpg-tc-half" 0.8 0.25 "--size half $P/420-restarts.jpg" \
  "djpeg -bmp -scale 1/2 -outfile /dev/null $P/420-restarts.jpg"
run_true_colour_case "420.jpg-tc-grey" 0.8 0.35 "--gray --size full $P/420.jpg" \
  "djpeg -bmp -grayscale -outfile /dev/null $P/420.jpg"

# From launch to the picture shown in the viewer, under Xvfb, on the 12-megapixel picture at the
# automatic (half) size, in each view.
LAUNCH=$BUILD/bench/kestrix-launch-bench
LAUNCH_RUNS=${KESTRIX_BENCH_LAUNCH_RUNS:-9}
if [ -x "$LAUNCH" ]; then
  "$LAUNCH" "$BUILD/kestrix" "$KESTRIX" "$P/420.jpg" "$LAUNCH_RUNS" > "$TIMINGS/launch-1.1.txt"
  "$LAUNCH" "$BUILD/kestrix" "$KESTRIX" "$P/420.jpg" "$LAUNCH_RUNS" --true-colour \
    > "$TIMINGS/launch-true-colour.txt"
fi

# The next photo: five different 12-megapixel photos at quality 90 in a folder (the photo, its
# negative and its channels turned), one key a second, from the key press to the screen settled
# under Xvfb at 1920 x 1080, in each view and in feh and eog where they are installed.
NEXT=$BUILD/bench/kestrix-next-bench
NEXT_STEPS=${KESTRIX_BENCH_NEXT_STEPS:-15}
if [ -x "$NEXT" ]; then
  PHOTOS=$PICTURES/next
  if [ ! -f "$PHOTOS/e.jpg" ]; then
    mkdir -p "$PHOTOS"
    python3 bench/next_photos.py "$P/photo.ppm" "$PHOTOS"
    for photo in a b c d e; do
      cjpeg -quality 90 -outfile "$PHOTOS/$photo.jpg" "$PHOTOS/$photo.ppm"
      rm "$PHOTOS/$photo.ppm"
    done
  fi
  TRUE_HOME=$BUILD/next-true-colour-home
  mkdir -p "$TRUE_HOME/.config/kestrix"
  printf '[view]\ntrue-colour=yes\n' > "$TRUE_HOME/.config/kestrix/kestrix.conf"
  # Each view with the read-ahead and without it (KESTRIX_READ_AHEAD=0).
  for READ_AHEAD in 1 0; do
    SUFFIX=$([ $READ_AHEAD = 1 ] || echo -no-read-ahead)
    KESTRIX_READ_AHEAD=$READ_AHEAD "$NEXT" "$NEXT_STEPS" space - -- "$BUILD/kestrix" \
      "$PHOTOS/a.jpg" > "$TIMINGS/next-1.1$SUFFIX.txt"
    KESTRIX_READ_AHEAD=$READ_AHEAD "$NEXT" "$NEXT_STEPS" space "$TRUE_HOME" -- "$BUILD/kestrix" \
      "$PHOTOS/a.jpg" > "$TIMINGS/next-true-colour$SUFFIX.txt"
  done
  # The viewer's memory under hurried browsing, in each view.
  MEMORY=$BUILD/bench/kestrix-memory-bench
  if [ -x "$MEMORY" ]; then
    "$MEMORY" 4000 10 - -- "$BUILD/kestrix" "$PHOTOS/a.jpg" > "$TIMINGS/memory-1.1.txt"
    "$MEMORY" 4000 10 "$TRUE_HOME" -- "$BUILD/kestrix" "$PHOTOS/a.jpg" \
      > "$TIMINGS/memory-true-colour.txt"
    # A copy of the 192-megapixel picture at its actual size, and a paste of it.
    "$MEMORY" copy "$TRUE_HOME" -- "$BUILD/kestrix" "$P/big-420.jpg" > "$TIMINGS/memory-copy.txt"
  fi
  if command -v feh > /dev/null; then
    "$NEXT" "$NEXT_STEPS" space - -- "$(command -v feh)" "$PHOTOS"/?.jpg > "$TIMINGS/next-feh.txt"
  fi
  if command -v eog > /dev/null; then
    "$NEXT" "$NEXT_STEPS" Right - -- "$(command -v eog)" "$PHOTOS/a.jpg" > "$TIMINGS/next-eog.txt"
  fi
fi

CORES="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $ALL online"
python3 bench/table.py "$TIMINGS" "$PICTURES" "$CORES" "$ALL"
