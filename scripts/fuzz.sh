#!/bin/sh
# Builds the decoder's fuzz target (clang++, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for a bounded time: FUZZ_JOBS processes, each until
# FUZZ_RUNS inputs or FUZZ_SECONDS seconds, whichever comes first. Fails on any crash,
# sanitizer report, leak, time-out or excess memory, and keeps the input that caused it.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
CORES=$(nproc 2>/dev/null || echo 2)
JOBS=${FUZZ_JOBS:-$((CORES < 8 ? CORES : 8))}
SECONDS_PER_JOB=${FUZZ_SECONDS:-120}
RUNS_PER_JOB=${FUZZ_RUNS:-200000}
BUILD=build-fuzz
WORK=$BUILD/fuzz-run

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DKESTRIX_FUZZ=ON
cmake --build "$BUILD" -j "$CORES" --target decode_fuzzer make_seeds
FUZZER=$ROOT/$BUILD/fuzz/decode_fuzzer

# Seeds: the regression fixtures, hand-made files, the sample picture and the third-party files.
TESTDATA=${KESTRIX_TESTDATA_DIR:-$ROOT/../shared/testdata/jpeg}
rm -rf "$WORK"
mkdir -p "$WORK/seeds" "$WORK/corpus" "$WORK/artifacts"
cp tests/robustness/fixtures/*.jpg samples/sample.jpg "$WORK/seeds/"
"$BUILD/fuzz/make_seeds" "$WORK/seeds"
if [ -d "$TESTDATA" ]; then
  cp "$TESTDATA"/*.jpg "$TESTDATA"/*.jpeg "$WORK/seeds/"
else
  echo "fuzz.sh: no test files in $TESTDATA; starting from the fixtures alone"
fi

# Every input that ever failed must still pass.
echo "Replaying the regression fixtures"
"$FUZZER" tests/robustness/fixtures/*.jpg

cd "$WORK"
echo "Fuzzing: $JOBS jobs, each $RUNS_PER_JOB runs or $SECONDS_PER_JOB s"
status=0
"$FUZZER" -jobs="$JOBS" -workers="$JOBS" -runs="$RUNS_PER_JOB" \
  -max_total_time="$SECONDS_PER_JOB" -max_len=8192 -timeout=20 -rss_limit_mb=3072 \
  -dict="$ROOT/fuzz/jpeg.dict" -artifact_prefix=artifacts/ -print_final_stats=1 \
  corpus seeds > driver.log 2>&1 || status=$?

# The figures of each job: inputs run and their rate.
grep -h -E 'stat::(number_of_executed_units|average_exec_per_sec)' fuzz-*.log |
  awk '/executed_units/ { runs += $2 } /exec_per_sec/ { rate += $2 }
       END { printf "Fuzzing ran %d inputs, %d per second in all\n", runs, rate }'
if [ "$status" -ne 0 ] || [ -n "$(ls artifacts)" ]; then
  # The report of the first job that failed.
  log=$(grep -l -E '==ERROR|runtime error|decode_fuzzer:|ALARM|out-of-memory' fuzz-*.log | head -1)
  if [ -n "$log" ]; then
    echo "==== $log"; grep -A 40 -E '==ERROR|runtime error|decode_fuzzer:|ALARM|out-of-memory' "$log" | head -60
  fi
  echo "fuzz.sh: the fuzzer failed. Keep each input of $BUILD/fuzz-run/artifacts/ as a"
  echo "regression fixture in tests/robustness/fixtures/ (and in regression_test.cpp)."
  ls -l artifacts
  exit 1
fi
echo "Fuzzing found nothing"
