#!/usr/bin/env bash
# Renews the help's pictures (help/images/*.png): builds the application, runs it once a window
# against the simulated instrument under Xvfb and lets it photograph that window. Run it when a
# window changes, look at the pictures and commit them.
#
#   bash scripts/help-screenshots.sh            every picture
#   bash scripts/help-screenshots.sh osc uart   only these
#
# The application does the work itself: `tralvex --simulator --screenshot NAME=FILE` brings the
# window NAME up as a user would (page, buttons, a capture on the simulated instrument), saves
# its picture to FILE and quits. Names: osc fft rec logic generator patch statistics uart spi
# i2c onewire calibration update filter sound files pictures about.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRALVEX_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target tralvex

names=("$@")
[ ${#names[@]} -eq 0 ] && names=(osc fft rec logic generator patch statistics uart spi i2c onewire
                                 calibration update filter sound files pictures about)
mkdir -p help/images
raw=$(mktemp -d)
trap 'rm -rf "$raw"' EXIT
for name in "${names[@]}"; do
    # One run a picture, so every window starts from the defaults.
    # The analysers' captures want each exchange whole after a quiet bus.
    simulator=--simulator
    case $name in uart | spi | i2c | onewire) simulator=--simulator=scripts/help-screenshots.ini ;; esac
    xvfb-run -a -s "-screen 0 1400x1000x24" \
        build/release/src/app/tralvex "$simulator" --screenshot "$name=$raw/$name.png" >/dev/null
    # Fewer colours keep the files small; the pictures stay sharp.
    convert "$raw/$name.png" -strip -colors 128 "PNG8:help/images/$name.png"
    echo "help/images/$name.png $(identify -format '%wx%h' "help/images/$name.png") $(stat -c %s "help/images/$name.png") bytes"
done
