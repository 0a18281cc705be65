#!/usr/bin/env bash
# Authors small DVD-Video folders with ffmpeg, spumux and dvdauthor into OUT (default:
# ./real-discs), each as OUT/NAME/VIDEO_TS (with an empty AUDIO_TS beside it). "set" is a title
# set, times are playback times as libdvdread reports them, "audio" and "subs" the streams'
# languages ("-" for a stream without one).
#
#   three-sets      set 1: 1:00 (en); set 2: 3:00 (- - -); set 3: 2:00 (de -)
#   two-langs       set 1: 1:00 (fr de)
# The discs on which the title set holding the longest title must be found:
#   long-chapters   set 1: 26 titles of 0:20 with 20 chapters each (en de), so that the chapter
#                   table takes two sectors and the program chain table starts at sector 3;
#                   set 2: 0:10 (fr)
#   intro-chain     the first-play chain jumps to title 1, a 0:10 intro (en de) whose post
#                   command jumps to title 2, 0:40 (en de), both in set 1; set 2: 0:25 (fr)
#   second-title    set 1: 0:10 (fr); set 2: 0:20 then 0:40 (en de); set 3: 0:25 (fr)
#   minute-tie      set 1: 1:05 (fr); set 2: 1:50 (en de)
#   short-titles    set 1: 0:10 (fr); set 2: 0:20 (en de)
#   many-sets       sets 1 ... 21: 0:05 (fr); set 22: 0:10 (en de)
#   silent-longest  set 1: 0:10 (en de); set 2: 0:20 without audio; set 3: 0:05 (fr)
# For subtitles:
#   subtitles       set 1: 0:10 (en de), subs "de" and "fr" made by spumux (one picture each)
# For a title set without audio whose subtitles are edited:
#   silent-subtitles  set 1: 0:10 (en de); set 2: 0:20 without audio, subs "de" and "fr" (spumux)
# For a library run over every title set of a disc in one write:
#   two-sets        sets 1 and 2: 0:10 (en de), subs "de" and "fr" (spumux)
#
# For the streams' order: three audio streams (en de fr: tones of 300, 400, 500 Hz) and two
# subtitle streams (de fr) in set 1, title 1, 0:08:
#   order-menu      the first-play chain jumps to the title set's menu: button 1 "audio=2;",
#                   button 2 "if (audio eq 2) audio=1; jump title 1;"
#   order-start     the title's pre-commands: "audio=0;"
#   order-indirect  the title's pre-commands: "g0=1; audio=g0;"
#   order-first-play  the first-play chain: "audio=2; jump title 1;"
# Like commercial discs, carrying the streams in general registers:
#   order-registers the first-play chain: "g12=0; g11=64; jump titleset 1 menu;"; the menu of
#                   languages: button 1 "g12=1; jump title 1;", button 2 "g12=2; g11=65; jump
#                   title 1;"; the title's pre-commands "audio=g12; subtitle=g11;", its
#                   post-commands "g12=audio; g11=subtitle;"
#   order-disc-menu as order-registers, the stores made by the Video Manager's title menu
#                   (entered from first play): "g12=0; g11=64; jump titleset 1 menu;"
#   order-arithmetic  as order-start, with "g12=0; audio=g12;" and the post-commands
#                   "g12=audio; g12=g12+1; g11=g12+2;"
#   order-goto      the menu's buttons "g1=1; jump title 1;", "g1=2; jump title 1;", the title's
#                   pre-commands "if (g1 eq 1) audio=1; else { if (g1 eq 2) audio=2; else
#                   audio=0; }"
#   order-language  the title's pre-commands by the player's language: "if (s16 eq 25701)
#                   audio=1; if (s16 eq 26226) audio=2;" (de, fr)
# For a start without subtitles:
#   order-sub-start the title's pre-commands "subtitle=65;" (stream 2 shown)
#   order-sub-menu  the first-play chain jumps to the title set's menu: button 1 "g11=65; jump
#                   title 1;", button 2 "g11=0; jump title 1;"; the title's pre-commands
#                   "subtitle=g11;"
#   order-sub-compared  the first-play chain "g11=64; jump title 1;", the title's pre-commands
#                   "subtitle=g11; if (g11 eq 64) audio=1;"
#
# Images of some of the discs, in OUT/images:
#   NAME.iso          genisoimage -dvd-video -udf (UDF bridge, libdvdread opens it directly)
#                     for three-sets, two-langs, second-title, subtitles and order-menu
#   three-sets-iso9660.iso
#                     xorriso -as mkisofs without UDF: libdvdread cannot open it; read it back
#                     by extracting the folder: xorriso -osirrox on -indev IMAGE
#                     -extract /VIDEO_TS FOLDER
#
# The discs are made once and kept (support/authoring.sh).
set -euo pipefail

source "$(dirname "$0")/../support/authoring.sh"
authoring_start "${1:-real-discs}" images

# clip NAME SECONDS STREAMS: black PAL CIF 4:3 video, a tone per audio stream, low bitrates.
clip() {
    local name=$1 seconds=$2 streams=$3 inputs=() maps=(-map 0:v)
    for ((s = 0; s < streams; s++)); do
        inputs+=(-f lavfi -i "sine=frequency=$((300 + 100 * s)):sample_rate=48000:duration=$seconds")
        maps+=(-map "$((s + 1)):a")
    done
    ffmpeg -loglevel error -y -f lavfi -i "color=c=black:s=352x288:r=25:d=$seconds" "${inputs[@]}" \
        "${maps[@]}" -c:v mpeg2video -b:v 150k -g 15 -aspect 4:3 -c:a mp2 -b:a 64k -ac 2 \
        -f dvd "clips/$name.mpg"
}

# subtitled CLIP NAME STREAMS: CLIP with one picture in each of STREAMS subpicture streams.
subtitled() {
    local from=$1 name=$2 streams=$3
    ffmpeg -loglevel error -y -f lavfi -i "color=c=white:s=200x40" -frames:v 1 -pix_fmt pal8 \
        clips/subtitle.png
    echo '<subpictures><stream><spu start="00:00:01.00" end="00:00:03.00"
        image="clips/subtitle.png" xoffset="76" yoffset="220"/></stream></subpictures>' \
        >clips/subtitle.xml
    cp "clips/$from.mpg" "clips/$name.mpg"
    for ((s = 0; s < streams; s++)); do
        spumux -s "$s" clips/subtitle.xml <"clips/$name.mpg" >clips/spumux.mpg 2>>spumux.log ||
            { cat spumux.log; exit 1; }
        mv clips/spumux.mpg "clips/$name.mpg"
    done
}

# streams: the <audio> or <subpicture> elements for codes, "none" for a stream without one.
streams() {
    local element=$1
    shift
    for lang in "$@"; do
        if [ "$lang" = none ]; then
            echo "    <$element/>"
        else
            echo "    <$element lang=\"$lang\"/>"
        fi
    done
}

# titleset "AUDIO..." "SUBS..." TITLE...: one title set; a TITLE is CLIP, optionally followed by
# "|chapters" or "|post=COMMANDS". Without audio, "".
titleset() {
    local audio=$1 subs=$2
    shift 2
    echo "  <titleset><titles><video format=\"pal\" resolution=\"352x288\" aspect=\"4:3\"/>"
    # shellcheck disable=SC2086
    streams audio $audio
    # shellcheck disable=SC2086
    streams subpicture $subs
    for title in "$@"; do
        local clip=${title%%|*} extra=
        [ "$title" != "$clip" ] && extra=${title#*|}
        case $extra in
        chapters=*) echo "    <pgc><vob file=\"clips/$clip.mpg\" ${extra%%=*}=\"${extra#*=}\"/></pgc>" ;;
        post=*) echo "    <pgc><vob file=\"clips/$clip.mpg\"/><post>${extra#post=}</post></pgc>" ;;
        *) echo "    <pgc><vob file=\"clips/$clip.mpg\"/></pgc>" ;;
        esac
    done
    echo "  </titles></titleset>"
}

# disc NAME VMGM-XML TITLESET-XML...
disc() {
    local name=$1 vmgm=$2
    shift 2
    { echo "<dvdauthor dest=\"$name\">$vmgm"; printf '%s\n' "$@"; echo "</dvdauthor>"; } >"$name.xml"
    VIDEO_FORMAT=PAL dvdauthor -x "$name.xml" >"$name.log" 2>&1 || { cat "$name.log"; exit 1; }
}

clip one-minute 60 1
clip three-minutes 180 3
clip two-minutes 120 2
clip one-minute-two 60 2
clip a0-20 20 0
clip a1-5 5 1
clip a1-10 10 1
clip a1-25 25 1
clip a1-65 65 1
clip a2-10 10 2
clip a2-20 20 2
clip a2-40 40 2
clip a2-110 110 2
subtitled a2-10 a2-10-subs 2

plain="<vmgm/>"
disc three-sets "$plain" "$(titleset "en" "" one-minute)" \
    "$(titleset "none none none" "" three-minutes)" "$(titleset "de none" "" two-minutes)"
disc two-langs "$plain" "$(titleset "fr de" "" one-minute-two)"

chapters="chapters=$(seq -s, -f '0:%02g' 0 19)"
long=()
for ((t = 0; t < 26; t++)); do long+=("a2-20|$chapters"); done
disc long-chapters "$plain" "$(titleset "en de" "" "${long[@]}")" "$(titleset "fr" "" a1-10)"
disc intro-chain "<vmgm><fpc>jump title 1;</fpc></vmgm>" \
    "$(titleset "en de" "" "a2-10|post=jump title 2;" a2-40)" "$(titleset "fr" "" a1-25)"
disc second-title "$plain" "$(titleset "fr" "" a1-10)" "$(titleset "en de" "" a2-20 a2-40)" \
    "$(titleset "fr" "" a1-25)"
disc minute-tie "$plain" "$(titleset "fr" "" a1-65)" "$(titleset "en de" "" a2-110)"
disc short-titles "$plain" "$(titleset "fr" "" a1-10)" "$(titleset "en de" "" a2-20)"
sets=()
for ((s = 1; s < 22; s++)); do sets+=("$(titleset "fr" "" a1-5)"); done
disc many-sets "$plain" "${sets[@]}" "$(titleset "en de" "" a2-10)"
disc silent-longest "$plain" "$(titleset "en de" "" a2-10)" "$(titleset "" "" a0-20)" \
    "$(titleset "fr" "" a1-5)"
disc subtitles "$plain" "$(titleset "en de" "de fr" a2-10-subs)"

# A title set without audio whose subtitles are edited.
subtitled a0-20 a0-20-subs 2
disc silent-subtitles "$plain" "$(titleset "en de" "" a2-10)" "$(titleset "" "de fr" a0-20-subs)"
disc two-sets "$plain" "$(titleset "en de" "de fr" a2-10-subs)" \
    "$(titleset "en de" "de fr" a2-10-subs)"


# --- the streams' order ---
clip tones 8 3
subtitled tones tones-subs 2
ffmpeg -loglevel error -y -f lavfi -i "color=c=black:s=352x288:r=25:d=1" \
    -f lavfi -i "anullsrc=r=48000:cl=stereo" -t 1 -c:v mpeg2video -b:v 150k -aspect 4:3 \
    -c:a mp2 -b:a 64k -f dvd clips/menu-still.mpg
ffmpeg -loglevel error -y -f lavfi -i "color=c=black@0.0:s=352x288,format=rgba,\
drawbox=x=32:y=32:w=96:h=48:c=white:t=fill,drawbox=x=32:y=128:w=96:h=48:c=white:t=fill" \
    -frames:v 1 -pix_fmt pal8 clips/buttons.png
echo '<subpictures><stream><spu start="00:00:00.00" force="yes" highlight="clips/buttons.png"
    select="clips/buttons.png"><button name="b1" x0="32" y0="32" x1="128" y1="80"/>
    <button name="b2" x0="32" y0="128" x1="128" y1="176"/></spu></stream></subpictures>' \
    >clips/buttons.xml
spumux -s 0 clips/buttons.xml <clips/menu-still.mpg >clips/menu.mpg 2>>spumux.log ||
    { cat spumux.log; exit 1; }
# ordered NAME VMGM MENUS PRE [POST]: the title set of the order discs.
ordered() {
    disc "$1" "$2" "<titleset>$3<titles><video format=\"pal\" resolution=\"352x288\" aspect=\"4:3\"/>
    $(streams audio en de fr) $(streams subpicture de fr)
    <pgc>$4<vob file=\"clips/tones-subs.mpg\"/>${5:-}</pgc></titles></titleset>"
}
ordered order-menu "<vmgm><fpc>jump titleset 1 menu;</fpc></vmgm>" \
    "<menus><video format=\"pal\" resolution=\"352x288\" aspect=\"4:3\"/><pgc entry=\"root\">
    <button name=\"b1\">audio=2;</button>
    <button name=\"b2\">if (audio eq 2) audio=1; jump title 1;</button>
    <vob file=\"clips/menu.mpg\" pause=\"inf\"/></pgc></menus>" ""
ordered order-start "$plain" "" "<pre>audio=0;</pre>"
ordered order-indirect "$plain" "" "<pre>g0=1; audio=g0;</pre>"
ordered order-first-play "<vmgm><fpc>audio=2; jump title 1;</fpc></vmgm>" "" ""
# menu BUTTON1 BUTTON2: the title set's menu of two buttons.
menu() {
    echo "<menus><video format=\"pal\" resolution=\"352x288\" aspect=\"4:3\"/><pgc entry=\"root\">
    <button name=\"b1\">$1</button><button name=\"b2\">$2</button>
    <vob file=\"clips/menu.mpg\" pause=\"inf\"/></pgc></menus>"
}
ordered order-registers "<vmgm><fpc>g12=0; g11=64; jump titleset 1 menu;</fpc></vmgm>" \
    "$(menu "g12=1; jump title 1;" "g12=2; g11=65; jump title 1;")" \
    "<pre>audio=g12; subtitle=g11;</pre>" "<post>g12=audio; g11=subtitle;</post>"
ordered order-disc-menu "<vmgm><fpc>jump vmgm menu entry title;</fpc><menus><pgc entry=\"title\">
    <pre>g12=0; g11=64; jump titleset 1 menu;</pre></pgc></menus></vmgm>" \
    "$(menu "g12=1; jump title 1;" "g12=2; g11=65; jump title 1;")" \
    "<pre>audio=g12; subtitle=g11;</pre>" "<post>g12=audio; g11=subtitle;</post>"
ordered order-arithmetic "$plain" "" \
    "<pre>g12=0; audio=g12;</pre>" "<post>g12=audio; g12=g12+1; g11=g12+2;</post>"
ordered order-goto "<vmgm><fpc>jump titleset 1 menu;</fpc></vmgm>" \
    "$(menu "g1=1; jump title 1;" "g1=2; jump title 1;")" \
    "<pre>if (g1 eq 1) audio=1; else { if (g1 eq 2) audio=2; else audio=0; }</pre>"
ordered order-language "$plain" "" "<pre>if (s16 eq 25701) audio=1; if (s16 eq 26226) audio=2;</pre>"
ordered order-sub-start "$plain" "" "<pre>subtitle=65;</pre>"
ordered order-sub-menu "<vmgm><fpc>jump titleset 1 menu;</fpc></vmgm>" \
    "$(menu "g11=65; jump title 1;" "g11=0; jump title 1;")" "<pre>subtitle=g11;</pre>"
ordered order-sub-compared "<vmgm><fpc>g11=64; jump title 1;</fpc></vmgm>" "" \
    "<pre>subtitle=g11; if (g11 eq 64) audio=1;</pre>"


for name in three-sets two-langs second-title subtitles order-menu; do
    label=${name//-/_}
    genisoimage -quiet -dvd-video -udf -V "${label^^}" -o "images/$name.iso" "$name"
done
xorriso -as mkisofs -V THREE_SETS -o images/three-sets-iso9660.iso three-sets >xorriso.log 2>&1 ||
    { cat xorriso.log; exit 1; }

rm -rf clips
authoring_done
