#!/usr/bin/env bash
# Installs what is needed, builds, and starts Tralvex with the built-in simulated instrument.
# Extra arguments go to the program (for example --simulator=my-scenario.ini).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRALVEX_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"

args=("$@")
[ ${#args[@]} -eq 0 ] && args=(--simulator)
if [ -x build/release/src/app/tralvex ]; then
    exec build/release/src/app/tralvex "${args[@]}"
fi
# Until the main window exists: one oscilloscope frame from the command-line companion.
exec build/release/src/cli/tralvex-cli "${args[@]}" osc --channels AB --params
