#!/usr/bin/env bash
# The rooms of SOURCE_DIR (src/) include downwards only, and no headers include each other in a
# cycle. The order follows what links what: ifo is under everything; the transaction room and
# the catalogue use it alone; editing and plan (one level, they call each other) use those;
# media reads packs with ifo and feeds the programs; the decoding module plays what media
# decodes; trovik-cli and the desktop program sit on top. A quoted include is found beside the file first, then under src/, then in a room that
# adds its own folder to the include path (the desktop program's).
set -uo pipefail
src=$1

declare -A rank=([ifo]=0 [txn]=1 [catalog]=2 [editing]=3 [plan]=3 [media]=4 [decoding]=5 [cli]=6
    [gui]=6)

cd "$src" || exit 1
faults=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

resolve() {  # FILE INCLUDED: the included file's path under src/, or nothing
    local dir=${1%/*} name=$2
    if [[ -f $dir/$name ]]; then
        realpath -m --relative-to=. "$dir/$name"
    elif [[ -f $name ]]; then
        echo "$name"
    elif [[ -f gui/$name ]]; then
        echo "gui/$name"
    fi
}

while IFS= read -r file; do
    room=${file%%/*}
    [[ -n ${rank[$room]:-} ]] || { echo "$file: room $room has no place in the order"; faults=1; continue; }
    while IFS= read -r name; do
        target=$(resolve "$file" "$name")
        [[ -n $target ]] || continue  # generated at build time
        to=${target%%/*}
        if ((rank[$to] > rank[$room])); then
            echo "$file includes $target: $room is under $to"
            faults=1
        fi
        [[ $file == *.h ]] && echo "$file $target" >>"$edges"
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | grep / | sort)

# tsort names each loop it meets on standard error.
if ! tsort "$edges" >/dev/null 2>"$edges.loops"; then
    echo "headers include each other in a cycle:"
    cat "$edges.loops"
    faults=1
fi
rm -f "$edges.loops"
exit $faults
