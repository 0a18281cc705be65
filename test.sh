#!/usr/bin/env bash
# The whole test suite: installs what is missing, then builds and runs the tests twice: a
# plain build with every test, and a clang build under AddressSanitizer and
# UndefinedBehaviorSanitizer of the core, the command-line tool and their own tests, which also
# runs the fuzzers for a bounded time. The tests on authored discs and the windows' tests run in
# the plain build only.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

scripts/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTROVIK_SANITIZE=ON -DTROVIK_FUZZ=ON -DTROVIK_BUILD_GUI=OFF -DTROVIK_REAL_DISC_TESTS=OFF
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"
