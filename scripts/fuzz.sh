#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the fuzz targets (clang++, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs them, in one of two modes. Each target starts from its kept corpus in
# fuzz/corpus/TARGET, the regression fixtures and the seeds (the hand-made files, the sample
# picture in cjpeg's coding processes, the third-party test files). Fails on any find: a failed
# check, a crash, a sanitizer report, a leak, a time-out or excess memory. A find is printed in
# full (the check that failed, and the input as base64, from which it is kept as a fixture in
# tests/robustness/fixtures/ and regression_test.cpp) and kept in the run's folder.
#
# FUZZ_MODE=fixed (the default; what the test command runs): the same commit always gives the same
#   outcome. Every kept input and fixture is replayed whole; then each target fuzzes in
#   FUZZ_JOBS processes, process k with seed k and FUZZ_RUNS inputs, each with a corpus of its
#   own, with the pieces that decodes share among threads run one after another
#   (KESTRIX_FUZZ_INLINE=1) and the addresses of the process's memory not randomised (setarch
#   -R: where a mapping lands decides branches that the coverage counts), so that no run depends
#   on the time, on how threads interleave or on where memory lands.
#
# FUZZ_MODE=explore: a campaign, run by hand. The targets' jobs fuzz side by side on real threads
#   with random seeds, sharing a corpus, until FUZZ_RUNS inputs or FUZZ_SECONDS seconds a job,
#   whichever comes first; the script prints each target's inputs, rate and corpus. For the
#   campaigns after a change (README, Robustness), for instance 50 million decoder inputs:
#     FUZZ_MODE=explore FUZZ_TARGETS=decoder FUZZ_JOBS=12 FUZZ_RUNS=4200000 \
#       FUZZ_SECONDS=100000 FUZZ_MERGE=1 scripts/fuzz.sh
#
#   FUZZ_TARGETS  the targets to run (decoder parallel truecolour names)
#   FUZZ_JOBS     processes per target (2); FUZZ_JOBS_TARGET for one target
#   FUZZ_RUNS     inputs per process; FUZZ_RUNS_TARGET for one target (fixed: decoder 150000,
#                 parallel 100000, truecolour 60000, names 1000000; explore: 2000000)
#   FUZZ_SECONDS  explore: seconds per process (60)
#   FUZZ_BUILD, FUZZ_WORK  the build folder (build-fuzz) and the run's folder (BUILD/fuzz-run)
#   FUZZ_MERGE=1  explore: afterwards, merge what was found into fuzz/corpus/TARGET (libFuzzer's
#                 -merge=1 keeps the smallest inputs that together reach all of the coverage);
#                 such a run leaves out the third-party test files, whose licences stay with
#                 them, so that the corpus holds nothing made from them
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
CORES=$(nproc 2>/dev/null || echo 2)
MODE=${FUZZ_MODE:-fixed}
TARGETS=${FUZZ_TARGETS:-decoder parallel truecolour names}
JOBS=${FUZZ_JOBS:-2}
SECONDS_PER_JOB=${FUZZ_SECONDS:-60}
BUILD=${FUZZ_BUILD:-build-fuzz}
WORK=${FUZZ_WORK:-$ROOT/$BUILD/fuzz-run}
TESTDATA=${KESTRIX_TESTDATA_DIR:-$ROOT/../shared/testdata/jpeg}
case $MODE in
  fixed | explore) ;;
  *)
    echo "fuzz.sh: FUZZ_MODE is fixed or explore, not $MODE" >&2
    exit 2
    ;;
esac

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DKESTRIX_FUZZ=ON
# shellcheck disable=SC2046
cmake --build "$BUILD" -j "$CORES" --target make_seeds $(for t in $TARGETS; do echo "${t}_fuzzer"; done)
rm -rf "$WORK"
mkdir -p "$WORK/seeds" "$WORK/third-party"

# The JPEG targets' seeds: the regression fixtures, the hand-made files, the sample picture in
# the coding processes that cjpeg writes, and the third-party test files.
SEEDS=$WORK/seeds
cp tests/robustness/fixtures/*.jpg samples/sample.jpg "$SEEDS/"
"$BUILD/fuzz/make_seeds" "$SEEDS"
if command -v cjpeg > /dev/null && command -v djpeg > /dev/null; then
  djpeg -scale 1/8 -ppm samples/sample.jpg > "$WORK/small.ppm"
  n=0
  for options in "-progressive" "-arithmetic" "-progressive -arithmetic" "-grayscale -progressive" \
    "-sample 1x1 -restart 1" "-sample 2x1 -optimize" "-rgb" "-sample 1x2 -restart 2B"; do
    n=$((n + 1))
    # shellcheck disable=SC2086
    cjpeg -quality 60 $options "$WORK/small.ppm" > "$SEEDS/cjpeg-$n.jpg"
  done
fi
if [ "${FUZZ_MERGE:-0}" = 1 ]; then
  :
elif [ -d "$TESTDATA" ]; then
  cp "$TESTDATA"/*.jpg "$TESTDATA"/*.jpeg "$WORK/third-party/"
else
  echo "fuzz.sh: no test files in $TESTDATA; starting from the corpus and our own seeds"
fi

# The inputs per process of a target.
runs_of() {
  default=2000000
  if [ "$MODE" = fixed ]; then
    case $1 in
      decoder) default=150000 ;;
      parallel) default=100000 ;;
      truecolour) default=60000 ;;
      names) default=1000000 ;;
    esac
  fi
  eval echo "\${FUZZ_RUNS_$1:-\${FUZZ_RUNS:-$default}}"
}

# The target's inputs: the kept corpus, then for the JPEG targets the seeds and third-party files.
inputs_of() {
  if [ "$1" = names ]; then
    echo "$ROOT/fuzz/corpus/names"
  else
    echo "$ROOT/fuzz/corpus/$1 $SEEDS $WORK/third-party"
  fi
}

options_of() {
  if [ "$1" = names ]; then
    echo "-max_len=512"
  else
    echo "-max_len=8192 -dict=$ROOT/fuzz/jpeg.dict"
  fi
}

# The common options: a find of any kind fails, and is kept.
COMMON="-timeout=20 -rss_limit_mb=3072 -print_final_stats=1"

# The fixed runs' processes without address randomisation, where the system allows it.
FIXED=
if [ "$MODE" = fixed ]; then
  if setarch "$(uname -m)" -R true 2> /dev/null; then
    FIXED="setarch $(uname -m) -R"
  else
    echo "fuzz.sh: setarch -R is refused here; the fixed runs may vary with where memory lands"
  fi
fi

# Replays every kept input and fixture whole (no length limit), once each.
replay() {
  target=$1
  dir=$WORK/$target
  mkdir -p "$dir/replayed" "$dir/artifacts"
  # shellcheck disable=SC2046,SC2086
  (cd "$dir" && KESTRIX_FUZZ_INLINE=1 "$ROOT/$BUILD/fuzz/${target}_fuzzer" -runs=0 $COMMON \
    -artifact_prefix=artifacts/ replayed $(inputs_of "$target") > replay.log 2>&1)
}

run_fixed() {
  target=$1
  dir=$WORK/$target
  replay "$target" || return 1
  jobs=$(eval echo "\${FUZZ_JOBS_$target:-$JOBS}")
  runs=$(runs_of "$target")
  k=1
  pids=
  while [ "$k" -le "$jobs" ]; do
    mkdir -p "$dir/job-$k"
    # shellcheck disable=SC2046,SC2086
    (cd "$dir" && KESTRIX_FUZZ_INLINE=1 $FIXED "$ROOT/$BUILD/fuzz/${target}_fuzzer" -seed="$k" \
      -runs="$runs" -reload=0 $COMMON $(options_of "$target") -artifact_prefix=artifacts/ \
      "job-$k" $(inputs_of "$target") > "fuzz-$k.log" 2>&1) &
    pids="$pids $!"
    k=$((k + 1))
  done
  failed=0
  for pid in $pids; do wait "$pid" || failed=1; done
  return "$failed"
}

run_explore() {
  target=$1
  dir=$WORK/$target
  mkdir -p "$dir/corpus" "$dir/artifacts"
  cp -a fuzz/corpus/"$target"/. "$dir/corpus/" 2> /dev/null || true
  replay "$target" || return 1
  jobs=$(eval echo "\${FUZZ_JOBS_$target:-$JOBS}")
  # New inputs go to the first folder.
  # shellcheck disable=SC2046,SC2086
  (cd "$dir" && "$ROOT/$BUILD/fuzz/${target}_fuzzer" -jobs="$jobs" -workers="$jobs" \
    -runs="$(runs_of "$target")" -max_total_time="$SECONDS_PER_JOB" $COMMON \
    $(options_of "$target") -artifact_prefix=artifacts/ corpus \
    $(inputs_of "$target" | cut -s -d' ' -f2-) > driver.log 2>&1)
}

if [ "$MODE" = fixed ]; then
  echo "Fuzzing $TARGETS with fixed seeds: $JOBS jobs each (or FUZZ_JOBS_TARGET), each of" \
    "FUZZ_RUNS_TARGET inputs"
else
  echo "Fuzzing $TARGETS: $JOBS jobs each (or FUZZ_JOBS_TARGET), each FUZZ_RUNS_TARGET inputs" \
    "or $SECONDS_PER_JOB s"
fi
for target in $TARGETS; do
  ("run_$MODE" "$target" && touch "$WORK/$target/passed") &
done
wait

status=0
for target in $TARGETS; do
  dir=$WORK/$target
  # The figures of the target's jobs: inputs run, their rate, and the inputs they added.
  added=$(find "$dir" -path "$dir/job-*" -type f -o -path "$dir/corpus/*" -type f | wc -l)
  grep -h -E 'stat::(number_of_executed_units|average_exec_per_sec)' "$dir"/fuzz-*.log |
    awk -v t="$target" -v a="$added" \
      '/executed_units/ { runs += $2 } /exec_per_sec/ { rate += $2; jobs += 1 }
       END { printf "%-10s %9d inputs, %5d a second per job, %d corpus files\n", t, runs,
             jobs ? rate / jobs : 0, a }'
  if [ -f "$dir/passed" ] && [ -z "$(ls "$dir/artifacts")" ]; then continue; fi
  status=1
  pattern="_fuzzer: |==ERROR|runtime error|ALARM|out-of-memory|Test unit written"
  for log in "$dir"/replay.log "$dir"/fuzz-*.log; do
    [ -f "$log" ] || continue
    grep -q -E "$pattern" "$log" || continue
    echo "==== $target: $log"
    grep -B 2 -A 40 -E "$pattern" "$log" | head -80
  done
  ls -l "$dir/artifacts"
done
if [ "$status" -ne 0 ]; then
  echo "fuzz.sh: a fuzzer found a fault. Keep each input (the base64 line above, or the files of"
  echo "$WORK/TARGET/artifacts/) as a regression fixture in tests/robustness/fixtures/ (and in"
  echo "regression_test.cpp)."
  exit 1
fi

if [ "${FUZZ_MERGE:-0}" = 1 ] && [ "$MODE" = explore ]; then
  for target in $TARGETS; do
    merged=$WORK/$target/merged
    mkdir -p "$merged" "fuzz/corpus/$target"
    # shellcheck disable=SC2046
    set -- $(options_of "$target" | cut -d' ' -f1) "$merged" "fuzz/corpus/$target" \
      "$WORK/$target/corpus"
    [ "$target" != names ] && set -- "$@" "$SEEDS"
    "$ROOT/$BUILD/fuzz/${target}_fuzzer" -merge=1 "$@" > "$WORK/$target/merge.log" 2>&1
    # (find and cp -a of the folder: a campaign's corpus is too many files for one command line)
    find "fuzz/corpus/$target" -type f -delete
    cp -a "$merged"/. "fuzz/corpus/$target/"
    echo "$target: corpus of $(find "fuzz/corpus/$target" -type f | wc -l) files," \
      "$(du -sk --apparent-size "fuzz/corpus/$target" | cut -f1) KiB"
  done
fi
echo "Fuzzing found nothing"
