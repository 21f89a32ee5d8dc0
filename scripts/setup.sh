#!/usr/bin/env bash
# Installs the Debian 12 packages Tralvex needs to build, run and test. Idempotent and quiet:
# when everything is installed it only checks.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config ccache           # build
    clang-format                                      # the format check of the test command
    clang libclang-rt-14-dev                          # the fuzz targets (libFuzzer)
    qt6-base-dev qt6-svg-dev qt6-multimedia-dev       # windows, pictures, sound
    qt6-translations-l10n libqcustomplot-dev          # Russian Qt dialogs, charts
    libusb-1.0-0-dev                                  # the instrument
    libcli11-dev                                      # tralvex-cli option parsing
    googletest libgtest-dev libbenchmark-dev          # tests and benchmarks
    umockdev libumockdev-dev                          # the libusb backend's test without hardware
    libfftw3-dev                                      # reference transform in the DSP benchmark
    xvfb xauth imagemagick fonts-dejavu-core          # looking at the application headless
    dpkg-dev file desktop-file-utils appstream        # the Debian package and its checks
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
