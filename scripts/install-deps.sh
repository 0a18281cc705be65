#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail

packages=(
    g++ cmake make pkg-config clang libclang-rt-14-dev lld
    libgtest-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev
    qt6-base-dev fonts-liberation2
    libavcodec-dev libavutil-dev libswresample-dev libswscale-dev zlib1g-dev libpng-dev
    qt6-multimedia-dev
    ffmpeg dvdauthor lsdvd libdvdread-dev libdvdnav-dev libiso9660-dev genisoimage xorriso
    e2fsprogs iso-codes strace
    xvfb openbox x11-utils
    desktop-file-utils help2man dpkg-dev
)

missing=()
for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
