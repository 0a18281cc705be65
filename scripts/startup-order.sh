#!/usr/bin/env bash
# Writes src/cli/startup.order: the functions trovik-cli runs when it scans a folder and an
# image, in the order it first runs them, for the linker to lay side by side at the start of
# the program's code. Run it after a build that changed what a scan runs, and keep the file
# with the change; scripts/measure.sh shows what the order saves.
# Run after a build: scripts/startup-order.sh
set -euo pipefail
cd "$(dirname "$0")/.."

tests/interop/make_real_discs.sh build/real-discs >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -o "$work/first_runs" scripts/first_runs.cpp

cli=build/bin/trovik-cli
{
    "$work/first_runs" "$cli" build/real-discs/three-sets/VIDEO_TS
    "$work/first_runs" "$cli" build/real-discs/images/three-sets.iso
} >"$work/runs"
awk '!seen[$0]++' "$work/runs" >src/cli/startup.order
echo "src/cli/startup.order: $(wc -l <src/cli/startup.order) functions"
