# shellcheck shell=bash
# Sourced by the scripts that author the tests' discs (bash, set -euo pipefail). The discs are
# made once and kept: a change of the authoring script, or of this file, makes them anew.

# authoring_start OUT [FOLDER...]: ends the script when OUT holds the discs this script made;
# else empties OUT, makes OUT/clips and the FOLDERs in it, and enters OUT.
authoring_start() {
    out=$(realpath -m "$1")
    shift
    stamp="$out/.made-by"
    signature=$(cat "$0" "${BASH_SOURCE[0]}" | sha256sum | cut -d' ' -f1)
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$signature" ]; then
        exit 0
    fi
    rm -rf "$out"
    mkdir -p "$out/clips"
    for folder in "$@"; do mkdir -p "$out/$folder"; done
    cd "$out"
}

# authoring_done: OUT is marked as made by this script.
authoring_done() {
    echo "$signature" >"$stamp"
}
