#!/usr/bin/env bash
# Builds what changed and starts the desktop program, with a sample DVD folder to try it on.
# Without a display it shows trovik-cli's scan of the sample folder instead.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target trovik trovik-cli make_sample_disc

sample=build/sample-dvd/VIDEO_TS
[ -e "$sample/VIDEO_TS.IFO" ] || build/bin/make_sample_disc "$sample" >/dev/null
echo "Sample DVD folder (choose it in the folder dialog): $(realpath "$sample")"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): scanning the sample folder with trovik-cli."
    exec build/bin/trovik-cli "$sample"
fi
exec build/bin/trovik "$@"
