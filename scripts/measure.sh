#!/usr/bin/env bash
# Measures trovik-cli's scan of a dvdauthor-made disc against `lsdvd -a` on the same disc
# (whole-process time over repeated runs, as a ratio, beside the ratios of a C++ hello-world
# with the shared and with a static C++ runtime), counts the scan's system calls against the
# minimum that the layout needs, and compares the desktop program's start with a bare Qt
# window's (scripts/measure-startup.sh, on a virtual X display), and times the write through
# its journal against the same patches written and flushed bare.
# Run after a build: scripts/measure.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200}

# The measuring tools are not needed by the build or the tests.
tools=(bc strace xvfb xauth time jq)
for tool in "${tools[@]}"; do
    dpkg -s "$tool" >/dev/null 2>&1 || { apt-get update && apt-get install -y --no-install-recommends "${tools[@]}"; break; }
done

tests/interop/make_real_discs.sh build/real-discs
disc=build/real-discs/three-sets/VIDEO_TS
cli=build/bin/trovik-cli

# Two C++ hello-worlds show what a process start costs with the shared and with a static C++
# runtime, and an empty static C program the floor that no program started here goes below.
hello=$(mktemp -d)
trap 'rm -rf "$hello"' EXIT
echo '#include <iostream>
int main() { std::cout << "hello\n"; }' >"$hello/hello.cpp"
c++ -O2 -o "$hello/dynamic" "$hello/hello.cpp"
c++ -O2 -static -o "$hello/static" "$hello/hello.cpp"
echo 'int main(void) { return 0; }' >"$hello/empty.c"
cc -O2 -static -o "$hello/empty" "$hello/empty.c"

# The commands take turns in blocks of runs, so that a change of the machine's load falls on
# all of them alike; each total is the sum of its blocks.
names=(trovik lsdvd hello_dynamic hello_static empty_static)
commands=("$cli $disc" "lsdvd -a $disc" "$hello/dynamic" "$hello/static" "$hello/empty")
declare -A total
for name in "${names[@]}"; do total[$name]=0; done
blocks=10
per_block=$(((runs + blocks - 1) / blocks))
for ((b = 0; b < blocks; b++)); do
    for c in "${!names[@]}"; do
        read -r -a command <<<"${commands[$c]}"
        start=$(date +%s.%N)
        for ((i = 0; i < per_block; i++)); do "${command[@]}" >/dev/null 2>&1; done
        end=$(date +%s.%N)
        total[${names[$c]}]=$(echo "${total[${names[$c]}]} + $end - $start" | bc -l)
    done
done
per_run() { echo "${total[$1]} * 1000 / ($blocks * $per_block)" | bc -l; }
ratio() { echo "${total[$1]} / ${total[lsdvd]}" | bc -l; }

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
printf 'trovik-cli scan: %.2f ms per run; lsdvd -a: %.2f ms per run; ratio %.2f\n' \
    "$(per_run trovik)" "$(per_run lsdvd)" "$(ratio trovik)"
printf 'C++ hello-world against lsdvd -a: shared runtime %.2f, static %.2f; empty static C program %.2f\n' \
    "$(ratio hello_dynamic)" "$(ratio hello_static)" "$(ratio empty_static)"

# A process start here is mostly page faults (each one a trip through the hypervisor on a
# virtual machine), so their counts show what the times are made of.
faults() { /usr/bin/time -f %R "$@" 2>&1 >/dev/null | tail -n 1; }
echo "Minor page faults: trovik-cli $(faults "$cli" "$disc"), lsdvd -a $(faults lsdvd -a "$disc")," \
    "static hello-world $(faults "$hello/static"), empty static C program $(faults "$hello/empty")"

# The scan's own file steps: the calls that name or use a file of the disc folder.
trace=$(mktemp)
strace -f -e trace=openat,open,pread64,read,close,lstat,newfstatat,fstat,statx,getdents64,fcntl,fsync \
    -o "$trace" "$cli" "$(realpath "$disc")" >/dev/null
echo "System calls of the scan on the disc's files (strace):"
calls=$(awk -v dir="$(realpath "$disc")" '
    $2 ~ /^(openat|newfstatat|lstat|statx)\(/ && index($0, dir) { split($2, c, "("); n[c[1]]++; if ($0 ~ /= [0-9]+$/ && c[1] == "openat") fd[$NF] = 1; next }
    $2 ~ /^(pread64|close|fstat|fcntl|getdents64|newfstatat)\(/ { split($2, c, "("); split(c[2], a, ","); f = a[1] + 0; if (f in fd) n[c[1]]++; if (c[1] == "close") delete fd[f] }
    END { for (k in n) { printf "  %-12s %d\n", k, n[k]; total += n[k] } printf "  %-12s %d\n", "total", total }
' "$trace" | sort)
rm -f "$trace"
echo "$calls"
# One listing of the folder (open, fstat, getdents64 until it returns nothing, close) and,
# per information file the scan reads (video_ts.ifo and the three title set files), one open,
# one fstat for its identity, one read of the whole file and one close.
minimum=$((5 + 4 * 4))
total_calls=$(echo "$calls" | awk '$1 == "total" { print $2 }')
echo "Minimum the scan needs: 5 for the listing + 4 files x (open, fstat, read, close) = $minimum"
printf 'Scan calls / minimum = %s (goal: at most 1.2)\n' "$(echo "scale=2; $total_calls / $minimum" | bc)"

# The journal's cost: its own write and flush, two flushes of the folder and its removal, on
# top of the patches and the four files' flushes. Both in one run, interleaved; medians.
cmake --build build --target editing_benchmark >/dev/null
build/bin/editing_benchmark --benchmark_filter='^WriteSteps/' --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_format=json 2>/dev/null |
    jq -r '[.benchmarks[] | select(.aggregate_name == "median")
            | {(.run_name | split("/")[1]): .real_time}] | add
           | "Write through the journal: \(.journaledWrite / 1000 * 100 | round / 100) ms; bare: \(.bareWrite / 1000 * 100 | round / 100) ms; ratio \(.journaledWrite / .bareWrite * 100 | round / 100) (goal: below 3)"'

cmake --build build --target startup_trovik startup_bare_window >/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" scripts/measure-startup.sh $((runs / 5))

# Listening: a 10-second --audio-sample of each stream of the disc of tones against ffmpeg
# extracting and decoding the same 10 seconds of the same stream from the VOB to a WAV, in
# turns, as a ratio (goal: at most 1); and the play button's delay to the first sound handed
# to the output (goal: below 200 ms).
tests/media/make_tone_discs.sh build/tone-discs
tones=build/tone-discs/tones/VIDEO_TS
cmake --build build --target trovik-cli trovik-sample playback_benchmark >/dev/null
wav=$(mktemp -d)
sample_runs=$((runs / 10 > 5 ? runs / 10 : 5))
sample_total=0
ffmpeg_total=0
# Listed stream k and its id in the VOB as ffmpeg names it.
for pair in 1:0x80 2:0x1c0 3:0xa0 4:0x88 5:0x81; do
    k=${pair%%:*} id=${pair#*:}
    for ((i = 0; i < sample_runs; i++)); do
        start=$(date +%s.%N)
        "$cli" "$tones" --audio-sample "$k=$wav/trovik.wav" --sample-start 5 >/dev/null 2>&1
        middle=$(date +%s.%N)
        ffmpeg -loglevel quiet -y -ss 5 -i "$tones/VTS_01_1.VOB" -map "0:i:$id" -t 10 -ac 2 \
            -ar 48000 -c:a pcm_s16le "$wav/ffmpeg.wav"
        end=$(date +%s.%N)
        sample_total=$(echo "$sample_total + $middle - $start" | bc -l)
        ffmpeg_total=$(echo "$ffmpeg_total + $end - $middle" | bc -l)
    done
done
rm -rf "$wav"
printf 'Audio sample of 10 s: trovik-cli %.1f ms per run; ffmpeg %.1f ms; ratio %.2f (goal: at most 1)\n' \
    "$(echo "$sample_total * 1000 / ($sample_runs * 5)" | bc -l)" \
    "$(echo "$ffmpeg_total * 1000 / ($sample_runs * 5)" | bc -l)" \
    "$(echo "$sample_total / $ffmpeg_total" | bc -l)"
build/bin/playback_benchmark --benchmark_format=json 2>/dev/null |
    jq -r '[.benchmarks[].real_time] | "Play to first sound: at most \(max * 10 | round / 10) ms over the streams and starts (goal: below 200 ms)"'
