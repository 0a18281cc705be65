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
printf 'trovik-cli scan against the empty static C program: ratio %.2f (goal: at most 1.6)\n' \
    "$(echo "${total[trovik]} / ${total[empty_static]}" | bc -l)"

# The language catalogue's cost: the sample disc whose streams name de, fr and es against the
# same disc naming en only (goal: at most 1.1), the two taking turns in blocks of runs.
cmake --build build --target make_sample_disc >/dev/null
for variant in en defres; do build/bin/make_sample_disc "$hello/$variant" >/dev/null; done
XDG_STATE_HOME=$hello/state "$cli" "$hello/en" --lang 1=en --lang 2=en --lang 3=en --write >/dev/null
XDG_STATE_HOME=$hello/state "$cli" "$hello/defres" --lang 1=de --lang 2=fr --lang 3=es --write >/dev/null
declare -A named=([en]=0 [defres]=0)
for ((b = 0; b < blocks; b++)); do
    for variant in en defres; do
        start=$(date +%s.%N)
        for ((i = 0; i < per_block; i++)); do "$cli" "$hello/$variant" >/dev/null 2>&1; done
        end=$(date +%s.%N)
        named[$variant]=$(echo "${named[$variant]} + $end - $start" | bc -l)
    done
done
printf 'trovik-cli scan naming de, fr, es: %.2f ms per run; naming en only: %.2f ms; ratio %.3f (goal: at most 1.1)\n' \
    "$(echo "${named[defres]} * 1000 / ($blocks * $per_block)" | bc -l)" \
    "$(echo "${named[en]} * 1000 / ($blocks * $per_block)" | bc -l)" \
    "$(echo "${named[defres]} / ${named[en]}" | bc -l)"
echo "Minor page faults: naming de, fr, es $(/usr/bin/time -f %R "$cli" "$hello/defres" 2>&1 >/dev/null | tail -n 1)," \
    "naming en only $(/usr/bin/time -f %R "$cli" "$hello/en" 2>&1 >/dev/null | tail -n 1)"

# A process start here is mostly page faults (each one a trip through the hypervisor on a
# virtual machine), so their counts show what the times are made of.
faults() { /usr/bin/time -f %R "$@" 2>&1 >/dev/null | tail -n 1; }
echo "Minor page faults: trovik-cli $(faults "$cli" "$disc"), lsdvd -a $(faults lsdvd -a "$disc")," \
    "static hello-world $(faults "$hello/static"), empty static C program $(faults "$hello/empty")"

# The scan's own file steps: every file call from its first open of the disc folder on (it
# opens the disc's files relative to the folder's descriptor).
trace=$(mktemp)
strace -f -e trace=openat,open,pread64,read,close,lstat,newfstatat,fstat,statx,getdents64,fcntl,fsync \
    -o "$trace" "$cli" "$(realpath "$disc")" >/dev/null
echo "System calls of the scan on the disc's files (strace):"
calls=$(awk -v dir="$(realpath "$disc")" '
    index($0, dir) { on = 1 }
    on && $2 ~ /^[a-z0-9_]+\(/ { split($2, c, "("); n[c[1]]++ }
    END { for (k in n) { printf "  %-12s %d\n", k, n[k]; total += n[k] } printf "  %-12s %d\n", "total", total }
' "$trace" | sort)
rm -f "$trace"
echo "$calls"
# One listing of the folder (open, fstat, getdents64 until it returns nothing, close) and,
# per information file the scan reads (video_ts.ifo and the three title set files, and the
# backup of each, which the scan checks), one open, one fstat for its identity, one read of the
# whole file and one close.
minimum=$((5 + 8 * 4))
total_calls=$(echo "$calls" | awk '$1 == "total" { print $2 }')
echo "Minimum the scan needs: 5 for the listing + 8 files x (open, fstat, read, close) = $minimum"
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

# The VOB probe against `cat` of the same files into /dev/null, warm-cached: a title set of
# about 1.5 GB made once, of 10 s of film-like VOB authored here (PAL video at a constant
# 5 Mbit/s, AC-3 5.1 at 448 kbit/s: nine packs in ten are video) over and over in two VOBs;
# trovik-cli --probe and cat in turns, then the same in the benchmark (read(2) in 128 KiB runs
# against the probe in the same process). Ratio: cat's time / the probe's (goal: at least 0.9).
large=build/probe-large
if [ ! -f "$large/.made" ]; then
    rm -rf "$large"
    mkdir -p "$large/source"
    (
        cd "$large/source"
        ffmpeg -loglevel error -y -f lavfi -i "testsrc2=s=720x576:r=25:d=10,noise=alls=30:allf=t" \
            -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=10" -map 0:v -map 1:a \
            -c:v mpeg2video -b:v 5M -minrate 5M -maxrate 5M -bufsize 1835k -g 12 -aspect 4:3 \
            -c:a ac3 -ac 6 -b:a 448k -f dvd film.mpg
        echo '<dvdauthor dest="disc"><vmgm/><titleset><titles><video format="pal" aspect="4:3"/>
            <audio lang="en"/><pgc><vob file="film.mpg"/></pgc></titles></titleset></dvdauthor>' >film.xml
        VIDEO_FORMAT=PAL dvdauthor -x film.xml >dvdauthor.log 2>&1 || { cat dvdauthor.log; exit 1; }
    )
    mkdir -p "$large/VIDEO_TS"
    cp "$large"/source/disc/VIDEO_TS/*.IFO "$large/VIDEO_TS/"
    # repeat SIZE FILE: the VOB's whole packs over and over, cut to SIZE (a multiple of 2048).
    chunk=$large/source/disc/VIDEO_TS/VTS_01_1.VOB
    repeat() {
        : >"$2"
        while [ "$(stat -c %s "$2")" -lt "$1" ]; do cat "$chunk" >>"$2"; done
        truncate -s "$1" "$2"
    }
    repeat $((524287 * 2048)) "$large/VIDEO_TS/VTS_01_1.VOB"
    repeat $((256 * 1024 * 2048)) "$large/VIDEO_TS/VTS_01_2.VOB"
    rm -rf "$large/source"
    touch "$large/.made"
fi
vobs=("$large"/VIDEO_TS/VTS_01_[1-9].VOB)
cat "${vobs[@]}" >/dev/null
cat_total=0
probe_total=0
for ((i = 0; i < 5; i++)); do
    start=$(date +%s.%N)
    cat "${vobs[@]}" >/dev/null
    middle=$(date +%s.%N)
    "$cli" "$large" --title-set 1 --probe >/dev/null
    end=$(date +%s.%N)
    cat_total=$(echo "$cat_total + $middle - $start" | bc -l)
    probe_total=$(echo "$probe_total + $end - $middle" | bc -l)
done
printf 'VOB probe of %s MB: %.0f ms; cat: %.0f ms; speed ratio %.2f (goal: at least 0.9)\n' \
    "$(du -cm "${vobs[@]}" | tail -n 1 | cut -f1)" "$(echo "$probe_total * 200" | bc -l)" \
    "$(echo "$cat_total * 200" | bc -l)" "$(echo "$cat_total / $probe_total" | bc -l)"
cmake --build build --target probe_benchmark >/dev/null
TROVIK_PROBE_LARGE=$large build/bin/probe_benchmark --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_format=json 2>/dev/null |
    jq -r '[.benchmarks[] | select(.aggregate_name == "median")
            | {(.run_name | split("/")[0]): .real_time}] | add
           | "Benchmark, medians: probe \(.probeVobs | round) ms; cat \(.catVobs | round) ms; speed ratio \(.catVobs / .probeVobs * 100 | round / 100) (goal: at least 0.9)"'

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

# The library run: 500 disc folders, copies of the authored discs cycled, in turns with `cat`,
# warm-cached, summed over 5 rounds each. The dry run (no VOB read) against `cat` of the
# discs' information files, with the VOBs as sparse files of their sizes (goal: at most 2 times
# cat's time); --counts-from-vob --all-title-sets (every title VOB probed) against `cat` of the
# VOBs, here hard links to the authored ones (goal: a speed ratio, cat's time / the run's, of at
# least 0.8). Both runs with the default two jobs.
library=build/library-measure
if [ ! -f "$library/.made" ]; then
    rm -rf "$library"
    mkdir -p "$library/sparse" "$library/linked"
    sources=(build/real-discs/*/VIDEO_TS)
    for ((d = 0; d < 500; d++)); do
        source=${sources[$((d % ${#sources[@]}))]}
        for kind in sparse linked; do
            disc="$library/$kind/$(printf 'disc-%03d' "$d")/VIDEO_TS"
            mkdir -p "$disc"
            cp "$source"/*.IFO "$source"/*.BUP "$disc/"
            for vob in "$source"/*.VOB; do
                if [ "$kind" = sparse ]; then
                    truncate -s "$(stat -c %s "$vob")" "$disc/$(basename "$vob")"
                else
                    ln "$vob" "$disc/$(basename "$vob")"
                fi
            done
        done
    done
    touch "$library/.made"
fi
mapfile -t information < <(find "$library/sparse" -name '*.IFO' -o -name '*.BUP' | sort)
mapfile -t vobs < <(find "$library/linked" -name 'VTS_*_[1-9].VOB' | sort)
seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; end=$(date +%s.%N); echo "$end - $start" | bc -l; }
dry=0 cat_ifo=0 counts=0 cat_vob=0
cat "${information[@]}" "${vobs[@]}" >/dev/null
for ((i = 0; i < 5; i++)); do
    cat_ifo=$(echo "$cat_ifo + $(seconds cat "${information[@]}")" | bc -l)
    dry=$(echo "$dry + $(seconds "$cli" --library "$library/sparse" --prefer-audio de,en --json)" | bc -l)
    cat_vob=$(echo "$cat_vob + $(seconds cat "${vobs[@]}")" | bc -l)
    counts=$(echo "$counts + $(seconds "$cli" --library "$library/linked" --counts-from-vob --all-title-sets --json)" | bc -l)
done
printf 'Library dry run of 500 discs: %.0f ms; cat of their %d information files: %.0f ms; ratio %.2f (goal: at most 2)\n' \
    "$(echo "$dry * 200" | bc -l)" "${#information[@]}" "$(echo "$cat_ifo * 200" | bc -l)" \
    "$(echo "$dry / $cat_ifo" | bc -l)"
printf 'Library --counts-from-vob of 500 discs (%s MB of VOBs): %.0f ms; cat of the VOBs: %.0f ms; speed ratio %.2f (goal: at least 0.8)\n' \
    "$(($(stat -c %s "${vobs[@]}" | paste -sd+ | bc) / 1048576))" "$(echo "$counts * 200" | bc -l)" \
    "$(echo "$cat_vob * 200" | bc -l)" "$(echo "$cat_vob / $counts" | bc -l)"
