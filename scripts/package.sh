#!/usr/bin/env bash
# Builds the Debian package of Tralvex with CPack from the release build (build/release, the one
# scripts/test.sh makes) and prints the path of the .deb on its last line. Install it with
#   sudo apt-get install ./build/release/package/tralvex_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRALVEX_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target tralvex tralvex-cli
rm -f build/release/package/*.deb
cpack --config build/release/CPackConfig.cmake -B build/release/package >/dev/null
ls build/release/package/*.deb
