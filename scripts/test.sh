#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs
# every test (last, so its summary closes the output). Before that it builds the benchmarks,
# with ThreadSanitizer runs the tests named "Concurrent*", which drive the device session from
# several threads, and fuzzes every reader of outside input for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# Every C++ file keeps the project's format (.clang-format at the root).
find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror

jobs=$(nproc)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

# The benchmarks are not run here, but they must keep building.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRALVEX_TESTS=OFF >/dev/null
cmake --build build/release -j "$jobs"

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRALVEX_SANITIZE=thread -DTRALVEX_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs" --target device_tests
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir build/tsan -R 'Concurrent' --output-on-failure --timeout 600

# Every reader of outside input under libFuzzer: the seed corpora replayed, then each target
# fuzzed briefly (scripts/fuzz.sh SECONDS runs them long by hand).
bash scripts/fuzz.sh 12

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRALVEX_SANITIZE=address -DTRALVEX_BENCH=OFF >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600
