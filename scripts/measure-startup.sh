#!/usr/bin/env bash
# The desktop program's start against a bare Qt 6 window of the same size, on the X display in
# $DISPLAY (scripts/measure.sh runs it under xvfb-run): the time until the main window is shown
# and painted, and the peak resident memory, both as ratios over the same run's bare window.
# Usage: scripts/measure-startup.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-40}
export QT_QPA_PLATFORM=xcb
bin=build/bin
memory=$(mktemp)
trap 'rm -f "$memory"' EXIT

declare -A total_ns peaks
run() {  # run PROGRAM: adds its time to total_ns and its peak (kB) to peaks
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$memory" "$bin/$1" >/dev/null 2>&1
    end=$(date +%s%N)
    total_ns[$1]=$((${total_ns[$1]:-0} + end - start))
    peaks[$1]+="$(cat "$memory") "
}
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

run startup_bare_window  # warms the caches for both
for ((i = 0; i < runs; i++)); do
    run startup_bare_window
    run startup_trovik
done
bare_ms=$(echo "${total_ns[startup_bare_window]} / 1000000 / ($runs + 1)" | bc -l)
trovik_ms=$(echo "${total_ns[startup_trovik]} / 1000000 / $runs" | bc -l)
bare_kb=$(echo "${peaks[startup_bare_window]}" | median)
trovik_kb=$(echo "${peaks[startup_trovik]}" | median)
printf 'desktop program to its painted main window: %.1f ms, %.1f MB peak resident;\n' \
    "$trovik_ms" "$(echo "$trovik_kb / 1024" | bc -l)"
printf 'bare Qt window of 746x432: %.1f ms, %.1f MB; ratios: time %.2f, memory %.2f\n' \
    "$bare_ms" "$(echo "$bare_kb / 1024" | bc -l)" "$(echo "$trovik_ms / $bare_ms" | bc -l)" \
    "$(echo "$trovik_kb / $bare_kb" | bc -l)"
