#!/usr/bin/env bash
# Builds Zandrino and runs the whole test suite on a fresh Debian 12 machine.
# Every service the tests need (back-office simulator, TEF manager simulator,
# a private CUPS daemon, headless Chromium) is started by the tests themselves.
#
#   scripts/test.sh [ctest arguments]             build/, the README's test command
#   scripts/test.sh --sanitize [ctest arguments]  build-asan/: everything built with
#                                                 AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--sanitize" ]; then
  scripts/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j2
  cd build
  ctest --output-on-failure -j2 --timeout 900 "$@"
  exit
fi
shift

scripts/install-deps.sh
# clang, -O1 and line tables: the flags of scripts/fuzz.sh, so the two builds
# share their objects through ccache; still enough for readable stacks.
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZANDRINO_SANITIZE=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG"
cmake --build build-asan -j2
# Every program the tests start (the service, the simulators) is the
# sanitized build and stops at its first finding. Suppressions only cover
# reports from libraries that are not ours (see the file).
SUPPRESSIONS="$PWD/scripts/sanitize"
# Reports go to files, one per process: a finding in the service or a
# simulator (a leak at its exit, say) fails the run even when the test that
# started it passed.
REPORTS="$PWD/build-asan/sanitizer-reports"
rm -rf "$REPORTS"
mkdir -p "$REPORTS"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:check_initialization_order=1:strict_init_order=1:log_path=$REPORTS/asan"
export LSAN_OPTIONS="suppressions=$SUPPRESSIONS/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$SUPPRESSIONS/ubsan.supp:log_path=$REPORTS/ubsan"
cd build-asan
status=0
ctest --output-on-failure -j2 --timeout 900 "$@" || status=$?
if [ -n "$(ls -A "$REPORTS")" ]; then
  for report in "$REPORTS"/*; do
    echo "=== sanitizer report $(basename "$report")"
    cat "$report"
  done
  echo "sanitizer reports: $(ls "$REPORTS" | wc -l) (see above)"
  status=1
fi
exit "$status"
