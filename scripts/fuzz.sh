#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build-fuzz/ and runs each one for the
# given number of seconds (default 60), two at a time.
#
#   scripts/fuzz.sh [seconds]
#
# Each harness first replays its kept crash inputs (fuzz/regressions/NAME) and
# its seed corpus (fuzz/corpus/NAME), then fuzzes a scratch copy of the corpus,
# so the committed corpus never grows by itself. Fails when any harness finds
# a crash; the inputs found are copied to build-fuzz/findings/NAME/, to be
# fixed and then kept under fuzz/regressions/NAME/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-60}"
JOBS="${FUZZ_JOBS:-2}"
case "$SECONDS_EACH" in ''|*[!0-9]*) echo "usage: scripts/fuzz.sh [seconds]" >&2; exit 2;; esac

scripts/install-deps.sh
# The flags of scripts/test.sh --sanitize: the libraries come from ccache
# when that build ran first.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZANDRINO_FUZZ=ON -DZANDRINO_TESTS=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" >/dev/null
cmake --build build-fuzz -j2 --target fuzzers

HARNESSES=()
for source in fuzz/fuzz_*.cpp; do HARNESSES+=("$(basename "$source" .cpp)"); done

SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/zandrino-fuzz.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
LOGS=build-fuzz/logs
FINDINGS=build-fuzz/findings
rm -rf "$LOGS" "$FINDINGS"
mkdir -p "$LOGS" "$FINDINGS"
# Symbolised stacks; leaks are findings too.
export ASAN_OPTIONS="detect_leaks=1:symbolize=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Runs one harness: replay, then fuzz. Writes its verdict to $SCRATCH/NAME.result.
run_harness() {
  local name="$1" bin="build-fuzz/fuzz/$1" log="$LOGS/$1.log"
  local work="$SCRATCH/$name" artifacts="$SCRATCH/$name.artifacts/"
  mkdir -p "$work/corpus" "$artifacts"
  [ -d "fuzz/corpus/$name" ] && cp -R "fuzz/corpus/$name/." "$work/corpus/"
  local replay=()
  for dir in "fuzz/regressions/$name" "fuzz/corpus/$name"; do
    if [ -d "$dir" ] && [ -n "$(ls -A "$dir")" ]; then replay+=("$dir"); fi
  done
  local status=0
  if [ ${#replay[@]} -gt 0 ]; then
    (cd "$work" && TMPDIR="$work" "$OLDPWD/$bin" -runs=0 "${replay[@]/#/$OLDPWD/}") >"$log" 2>&1 || status=$?
  fi
  if [ "$status" -eq 0 ]; then
    (cd "$work" && TMPDIR="$work" "$OLDPWD/$bin" -max_total_time="$SECONDS_EACH" \
       -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$artifacts" corpus) >>"$log" 2>&1 || status=$?
  fi
  if [ -n "$(ls -A "$artifacts")" ]; then
    mkdir -p "$FINDINGS/$name"
    cp "$artifacts"* "$FINDINGS/$name/"
  fi
  echo "$status" >"$SCRATCH/$name.result"
}

echo "fuzzing ${#HARNESSES[@]} harnesses for ${SECONDS_EACH}s each, $JOBS at a time"
running=0
for name in "${HARNESSES[@]}"; do
  run_harness "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$JOBS" ]; then wait -n || true; running=$((running - 1)); fi
done
wait || true

failed=0
for name in "${HARNESSES[@]}"; do
  status="$(cat "$SCRATCH/$name.result" 2>/dev/null || echo 1)"
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$LOGS/$name.log" | grep -o '[0-9]*$' || true)"
  cov="$(grep -o 'cov: [0-9]*' "$LOGS/$name.log" | tail -1 | grep -o '[0-9]*' || true)"
  if [ "$status" -eq 0 ]; then
    echo "PASS $name: ${runs:-?} runs, coverage ${cov:-?}"
  else
    failed=$((failed + 1))
    echo "FAIL $name (status $status); log: $LOGS/$name.log; inputs: $FINDINGS/$name/"
    grep -E 'ERROR: |SUMMARY: |property broken|runtime error' "$LOGS/$name.log" | head -10 || true
  fi
done
echo "fuzz: $(( ${#HARNESSES[@]} - failed )) passed, $failed failed"
[ "$failed" -eq 0 ]
