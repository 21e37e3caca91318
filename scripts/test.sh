#!/usr/bin/env bash
# Builds Zandrino and runs the whole test suite on a fresh Debian 12 machine.
# Every service the tests need (back-office simulator, TEF manager simulator,
# a private CUPS daemon, headless Chromium) is started by the tests themselves.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2
cd build
ctest --output-on-failure -j2 --timeout 900 "$@"
