#!/usr/bin/env bash
# Measures trovik-cli's scan of a dvdauthor-made disc against `lsdvd -a` on the same disc
# (whole-process time over repeated runs, as a ratio), counts the scan's system calls
# against the minimum that the layout needs, and compares the desktop program's start with a
# bare Qt window's (scripts/measure-startup.sh, on a virtual X display).
# Run after a build: scripts/measure.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200}

# The measuring tools are not needed by the build or the tests.
tools=(bc strace xvfb xauth time)
for tool in "${tools[@]}"; do
    dpkg -s "$tool" >/dev/null 2>&1 || { apt-get update && apt-get install -y --no-install-recommends "${tools[@]}"; break; }
done

tests/interop/make_real_discs.sh build/real-discs
disc=build/real-discs/three-sets/VIDEO_TS
cli=build/bin/trovik-cli

elapsed() {  # elapsed COMMAND...: seconds for $runs runs
    local start end
    start=$(date +%s.%N)
    for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1; done
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
trovik=$(elapsed "$cli" "$disc")
lsdvd=$(elapsed lsdvd -a "$disc")
printf 'trovik-cli scan: %.2f ms per run; lsdvd -a: %.2f ms per run; ratio %.2f\n' \
    "$(echo "$trovik * 1000 / $runs" | bc -l)" "$(echo "$lsdvd * 1000 / $runs" | bc -l)" \
    "$(echo "$trovik / $lsdvd" | bc -l)"

# The scan's own file steps: the calls that name or use a file of the disc folder.
trace=$(mktemp)
strace -f -e trace=openat,open,pread64,read,close,lstat,newfstatat,fstat,statx,getdents64,fcntl,fsync \
    -o "$trace" "$cli" "$(realpath "$disc")" >/dev/null
echo "System calls of the scan on the disc's files (strace):"
awk -v dir="$(realpath "$disc")" '
    $2 ~ /^(openat|newfstatat|lstat|statx)\(/ && index($0, dir) { split($2, c, "("); n[c[1]]++; if ($0 ~ /= [0-9]+$/ && c[1] == "openat") fd[$NF] = 1 }
    $2 ~ /^(pread64|close|fstat|fcntl|getdents64)\(/ { split($2, c, "("); split(c[2], a, ","); f = a[1] + 0; if (f in fd) n[c[1]]++; if (c[1] == "close") delete fd[f] }
    END { for (k in n) { printf "  %-12s %d\n", k, n[k]; total += n[k] } printf "  %-12s %d\n", "total", total }
' "$trace" | sort
rm -f "$trace"
# One open, one single-byte read per value and one close per file: video_ts.ifo (T), three
# title set files (P, hours, minutes), the movie's file again (A, two bytes per stream).
echo "Minimum the layout needs: 5 opens, 1 + 3*3 + 1 + 2*3 = 17 single-byte reads, 5 closes = 27"

cmake --build build --target startup_trovik startup_bare_window >/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" scripts/measure-startup.sh $((runs / 5))
