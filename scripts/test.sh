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

# The Debian package of that build: the menu entry and metainfo validate; installed, the
# programs run from /usr/bin (a short capture on the simulated instrument); then it is removed.
desktop-file-validate packaging/org.tralvex.Tralvex.desktop
appstreamcli validate --no-net build/release/packaging/org.tralvex.Tralvex.metainfo.xml >/dev/null
deb=$(bash scripts/package.sh | tail -n 1)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --reinstall "./$deb" >/dev/null 2>build/apt-install.log ||
    { cat build/apt-install.log; exit 1; }
installed=0
(
    set -e
    /usr/bin/tralvex-cli --version
    /usr/bin/tralvex --version
    /usr/bin/tralvex-cli --simulator --clock instant osc --channels AB --params
    test -f /usr/share/tralvex/help/index.html
) || installed=$?
DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq tralvex >/dev/null
[ "$installed" -eq 0 ] || { echo "the installed package failed"; exit 1; }

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRALVEX_SANITIZE=thread -DTRALVEX_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs" --target device_tests
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir build/tsan -R 'Concurrent' --output-on-failure --timeout 600

# Every reader of outside input under libFuzzer: the seed corpora replayed, then each target
# fuzzed briefly (scripts/fuzz.sh SECONDS runs them long by hand).
bash scripts/fuzz.sh 12

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRALVEX_SANITIZE=address -DTRALVEX_BENCH=OFF >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600
