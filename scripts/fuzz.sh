#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan, UBSan) and fuzzes each one for SECONDS,
# one target per core at a time. New inputs go to build/fuzz/corpus/<target> (the seeds in
# tests/fuzz/corpus stay as they are); a failing input is kept as
# build/fuzz/crashes/<target>/crash-* and the run ends non-zero. Each target's log, with its
# count of executions, is build/fuzz/logs/<target>.log.
#
#   scripts/fuzz.sh SECONDS          every target
#   scripts/fuzz.sh SECONDS NAME...  only these (ini_file, instrument_commands, ...)
#   FUZZ_REPLAY_ONLY=1 scripts/fuzz.sh 0   only replays the seed corpora
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
bash scripts/setup.sh

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTRALVEX_FUZZ=ON -DTRALVEX_TESTS=OFF -DTRALVEX_BENCH=OFF >/dev/null
mkdir -p "$build/logs"
if ! cmake --build "$build" -j "$(nproc)" --target fuzz_all >"$build/logs/build.log" 2>&1; then
    tail -60 "$build/logs/build.log"
    exit 1
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in tests/fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Every seed must pass before anything is fuzzed: a fault once found stays fixed.
for t in "${targets[@]}"; do
    if ! "$build/tests/fuzz/fuzz_$t" -runs=0 "tests/fuzz/corpus/$t" >"$build/logs/$t.replay.log" 2>&1; then
        tail -40 "$build/logs/$t.replay.log"
        echo "fuzz: the seed corpus of $t fails" >&2
        exit 1
    fi
done
echo "fuzz: ${#targets[@]} seed corpora replayed"
[ "${FUZZ_REPLAY_ONLY:-0}" = 1 ] && exit 0

fuzz_one() {
    local t=$1
    mkdir -p "$build/corpus/$t" "$build/crashes/$t"
    rm -f "$build/logs/$t.failed"
    # -rss_limit_mb guards against a reader that takes memory without bound; -timeout against one
    # that hangs.
    (cd "$build/crashes/$t" && "../../tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2560 -max_len=20000 -print_final_stats=1 \
        "../../corpus/$t" "../../../../tests/fuzz/corpus/$t") >"$build/logs/$t.log" 2>&1 ||
        touch "$build/logs/$t.failed"
}

cores=$(nproc)
for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do wait -n || true; done
    fuzz_one "$t" &
done
wait

failed=()
for t in "${targets[@]}"; do
    [ -e "$build/logs/$t.failed" ] && failed+=("$t")
done

for t in "${targets[@]}"; do
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' || echo '?')
    printf 'fuzz: %-22s %12s executions\n' "$t" "$runs"
done
if [ ${#failed[@]} -gt 0 ]; then
    for t in "${failed[@]}"; do
        grep -E 'ERROR|property failed|SUMMARY|Test unit written' "$build/logs/$t.log" | head -5 >&2
    done
    echo "fuzz: failing targets: ${failed[*]} (inputs in $build/crashes)" >&2
    exit 1
fi
