#!/usr/bin/env bash
# Authors small DVD-Video folders with ffmpeg and dvdauthor into OUT (default: ./real-discs):
#   three-sets/VIDEO_TS  title sets of 1, 3 and 2 minutes; the 3-minute movie has three
#                        audio streams without languages, the others "en" and "de" + none
#   two-langs/VIDEO_TS   one 1-minute title set with "fr" and "de"
# The discs are made once and kept; a change of this script makes them anew.
set -euo pipefail

out=$(realpath -m "${1:-real-discs}")
stamp="$out/.made-by"
signature=$(sha256sum "$0" | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$signature" ]; then
    exit 0
fi
rm -rf "$out"
mkdir -p "$out/clips"
cd "$out"

# clip NAME MINUTES STREAMS: black PAL CIF video, a tone per audio stream, low bitrates.
clip() {
    local name=$1 seconds=$(($2 * 60)) streams=$3 inputs=() maps=(-map 0:v)
    for ((s = 0; s < streams; s++)); do
        inputs+=(-f lavfi -i "sine=frequency=$((300 + 100 * s)):sample_rate=48000:duration=$seconds")
        maps+=(-map "$((s + 1)):a")
    done
    ffmpeg -loglevel error -y -f lavfi -i "color=c=black:s=352x288:r=25:d=$seconds" "${inputs[@]}" \
        "${maps[@]}" -c:v mpeg2video -b:v 150k -g 15 -c:a mp2 -b:a 64k -ac 2 -f dvd "clips/$name.mpg"
}

# titleset CLIP AUDIO...: one title set playing CLIP; AUDIO is a language code or "none".
titleset() {
    local clip=$1
    shift
    echo "  <titleset><titles><video format=\"pal\" resolution=\"352x288\"/>"
    for lang in "$@"; do
        if [ "$lang" = none ]; then echo "    <audio format=\"mp2\"/>"; else echo "    <audio lang=\"$lang\"/>"; fi
    done
    echo "    <pgc><vob file=\"clips/$clip.mpg\"/></pgc></titles></titleset>"
}

# disc NAME TITLESET-XML...
disc() {
    local name=$1
    shift
    { echo "<dvdauthor dest=\"$name\"><vmgm/>"; printf '%s\n' "$@"; echo "</dvdauthor>"; } >"$name.xml"
    VIDEO_FORMAT=PAL dvdauthor -x "$name.xml" >"$name.log" 2>&1 || { cat "$name.log"; exit 1; }
}

clip one-minute 1 1
clip three-minutes 3 3
clip two-minutes 2 2
clip one-minute-two 1 2

disc three-sets "$(titleset one-minute en)" "$(titleset three-minutes none none none)" \
    "$(titleset two-minutes de none)"
disc two-langs "$(titleset one-minute-two fr de)"

rm -rf clips
echo "$signature" >"$stamp"
