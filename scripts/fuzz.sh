#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the fuzz targets (clang++, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs them side by side for a bounded time: for each target FUZZ_JOBS processes, each until
# FUZZ_RUNS inputs or FUZZ_SECONDS seconds, whichever comes first. Each target starts from its
# corpus in fuzz/corpus/TARGET and the seeds, and adds what it finds to a copy of that corpus.
# Fails on any crash, sanitizer report, leak, time-out or excess memory, and keeps the input that
# caused it.
#
#   FUZZ_TARGETS  the targets to run (decoder parallel truecolour names)
#   FUZZ_JOBS     processes per target (2); FUZZ_JOBS_TARGET for one target
#   FUZZ_SECONDS  seconds per process (60)
#   FUZZ_RUNS     inputs per process (2000000)
#   FUZZ_BUILD, FUZZ_WORK  the build folder (build-fuzz) and the run's folder (BUILD/fuzz-run)
#   FUZZ_MERGE=1  afterwards, merge what was found into fuzz/corpus/TARGET (libFuzzer's
#                 -merge=1 keeps the smallest inputs that together reach all of the coverage);
#                 such a run leaves out the third-party test files, whose licences stay with
#                 them, so that the corpus holds nothing made from them
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
CORES=$(nproc 2>/dev/null || echo 2)
TARGETS=${FUZZ_TARGETS:-decoder parallel truecolour names}
JOBS=${FUZZ_JOBS:-2}
SECONDS_PER_JOB=${FUZZ_SECONDS:-60}
RUNS_PER_JOB=${FUZZ_RUNS:-2000000}
BUILD=${FUZZ_BUILD:-build-fuzz}
WORK=${FUZZ_WORK:-$ROOT/$BUILD/fuzz-run}
TESTDATA=${KESTRIX_TESTDATA_DIR:-$ROOT/../shared/testdata/jpeg}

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

# Runs one target in its folder: the fixtures first (every input that ever failed must still
# pass), then the fuzzing.
run_target() {
  target=$1
  dir=$WORK/$target
  mkdir -p "$dir/corpus" "$dir/artifacts"
  cp -a fuzz/corpus/"$target"/. "$dir/corpus/" 2> /dev/null || true
  fuzzer=$ROOT/$BUILD/fuzz/${target}_fuzzer
  if [ "$target" != names ]; then
    "$fuzzer" tests/robustness/fixtures/*.jpg > "$dir/replay.log" 2>&1 || return 1
  fi
  cd "$dir"
  # New inputs go to the first folder.
  if [ "$target" = names ]; then
    set -- -max_len=512 corpus
  else
    set -- -max_len=8192 -dict="$ROOT/fuzz/jpeg.dict" corpus "$SEEDS" "$WORK/third-party"
  fi
  jobs=$(eval echo "\${FUZZ_JOBS_$target:-$JOBS}")
  "$fuzzer" -jobs="$jobs" -workers="$jobs" -runs="$RUNS_PER_JOB" \
    -max_total_time="$SECONDS_PER_JOB" -timeout=20 -rss_limit_mb=3072 \
    -artifact_prefix=artifacts/ -print_final_stats=1 "$@" > driver.log 2>&1
}

echo "Fuzzing $TARGETS: $JOBS jobs each (or FUZZ_JOBS_TARGET), each $RUNS_PER_JOB runs or" \
  "$SECONDS_PER_JOB s"
for target in $TARGETS; do
  (run_target "$target" && touch "$WORK/$target/passed") &
done
wait

status=0
for target in $TARGETS; do
  dir=$WORK/$target
  # The figures of the target's jobs: inputs run, their rate, and the corpus.
  grep -h -E 'stat::(number_of_executed_units|average_exec_per_sec)' "$dir"/fuzz-*.log |
    awk -v t="$target" -v c="$(find "$dir/corpus" -type f | wc -l)" \
      '/executed_units/ { runs += $2 } /exec_per_sec/ { rate += $2; jobs += 1 }
       END { printf "%-10s %9d inputs, %5d a second per job, corpus of %d\n", t, runs,
             jobs ? rate / jobs : 0, c }'
  if [ -f "$dir/passed" ] && [ -z "$(ls "$dir/artifacts")" ]; then continue; fi
  status=1
  pattern="==ERROR|runtime error|_fuzzer:|ALARM|out-of-memory|Test unit written"
  log=$(grep -l -E "$pattern" "$dir"/replay.log "$dir"/fuzz-*.log 2> /dev/null | head -1)
  [ -z "$log" ] && log=$dir/driver.log
  echo "==== $target: $log"
  grep -B 2 -A 40 -E "$pattern" "$log" | head -60 || tail -20 "$log"
  ls -l "$dir/artifacts"
done
if [ "$status" -ne 0 ]; then
  echo "fuzz.sh: a fuzzer failed. Keep each input of $WORK/TARGET/artifacts/ as a"
  echo "regression fixture in tests/robustness/fixtures/ (and in regression_test.cpp)."
  exit 1
fi

if [ "${FUZZ_MERGE:-0}" = 1 ]; then
  for target in $TARGETS; do
    merged=$WORK/$target/merged
    mkdir -p "$merged" "fuzz/corpus/$target"
    if [ "$target" = names ]; then
      set -- -max_len=512 "$merged" "fuzz/corpus/$target" "$WORK/$target/corpus"
    else
      set -- -max_len=8192 "$merged" "fuzz/corpus/$target" "$WORK/$target/corpus" "$SEEDS"
    fi
    "$ROOT/$BUILD/fuzz/${target}_fuzzer" -merge=1 "$@" > "$WORK/$target/merge.log" 2>&1
    # (find and cp -a of the folder: a campaign's corpus is too many files for one command line)
    find "fuzz/corpus/$target" -type f -delete
    cp -a "$merged"/. "fuzz/corpus/$target/"
    echo "$target: corpus of $(find "fuzz/corpus/$target" -type f | wc -l) files," \
      "$(du -sk --apparent-size "fuzz/corpus/$target" | cut -f1) KiB"
  done
fi
echo "Fuzzing found nothing"
