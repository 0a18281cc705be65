#!/usr/bin/env bash
# Authors the discs of the VOB probe's tests with ffmpeg, spumux and dvdauthor into OUT
# (default: ./probe-discs): OUT/probe/VIDEO_TS with three title sets, each 4 s of black PAL
# CIF video at a low bitrate, and OUT/probe.iso, the same disc as an image.
#
#   set 1  audio: AC-3 2.0 48 kHz (0x80), AC-3 5.1 48 kHz (0x81);
#          subtitles (spumux): stream 0 with two pictures, stream 1 with one picture and one
#          forced picture
#   set 2  audio: MPEG-1 layer 2 stereo 48 kHz (0xC0)
#   set 3  audio: LPCM 16-bit stereo 48 kHz (0xA0)
#   set 4  audio: DTS stereo 48 kHz (0x88)
#
# The discs are made once and kept (support/authoring.sh).
set -euo pipefail

source "$(dirname "$0")/../support/authoring.sh"
authoring_start "${1:-probe-discs}"

seconds=4
video=(-f lavfi -i "color=c=black:s=352x288:r=25:d=$seconds")
tone() { echo "sine=frequency=$1:sample_rate=48000:duration=$seconds"; }
encode=(-c:v mpeg2video -b:v 100k -g 15 -aspect 4:3 -f dvd)

ffmpeg -loglevel error -y "${video[@]}" -f lavfi -i "$(tone 440)" -f lavfi -i "$(tone 660)" \
    -map 0:v -map 1:a -map 2:a -c:a ac3 -b:a 96k -ac:a:0 2 -ac:a:1 6 -b:a:1 192k \
    "${encode[@]}" clips/ac3.mpg
ffmpeg -loglevel error -y "${video[@]}" -f lavfi -i "$(tone 440)" -map 0:v -map 1:a \
    -c:a mp2 -b:a 64k -ac 2 "${encode[@]}" clips/mp2.mpg
ffmpeg -loglevel error -y "${video[@]}" -f lavfi -i "$(tone 440)" -map 0:v -map 1:a \
    -c:a pcm_s16be -ar 48000 -ac 2 "${encode[@]}" clips/lpcm.mpg 2>ffmpeg-lpcm.log
ffmpeg -loglevel error -y "${video[@]}" -f lavfi -i "$(tone 440)" -map 0:v -map 1:a \
    -c:a dca -strict -2 -b:a 768k -ac 2 "${encode[@]}" clips/dts.mpg

ffmpeg -loglevel error -y -f lavfi -i "color=c=white:s=200x40" -frames:v 1 -pix_fmt pal8 \
    clips/picture.png
spu() { echo "<spu start=\"$1\" end=\"$2\" image=\"clips/picture.png\" xoffset=\"76\" yoffset=\"220\" ${3:-}/>"; }
echo "<subpictures><stream>$(spu 00:00:00.50 00:00:01.50) $(spu 00:00:02.00 00:00:03.00)
    </stream></subpictures>" >clips/plain.xml
echo "<subpictures><stream>$(spu 00:00:00.50 00:00:01.50) $(spu 00:00:02.00 00:00:03.00 'force="yes"')
    </stream></subpictures>" >clips/forced.xml
spumux -s 0 clips/plain.xml <clips/ac3.mpg >clips/ac3-sub0.mpg 2>spumux.log || { cat spumux.log; exit 1; }
spumux -s 1 clips/forced.xml <clips/ac3-sub0.mpg >clips/ac3-subs.mpg 2>>spumux.log ||
    { cat spumux.log; exit 1; }

cat >probe.xml <<XML
<dvdauthor dest="probe"><vmgm/>
  <titleset><titles><video format="pal" resolution="352x288" aspect="4:3"/>
    <audio lang="en"/><audio lang="de"/><subpicture lang="en"/><subpicture lang="fr"/>
    <pgc><vob file="clips/ac3-subs.mpg"/></pgc></titles></titleset>
  <titleset><titles><video format="pal" resolution="352x288" aspect="4:3"/>
    <audio lang="fr"/><pgc><vob file="clips/mp2.mpg"/></pgc></titles></titleset>
  <titleset><titles><video format="pal" resolution="352x288" aspect="4:3"/>
    <audio lang="it"/><pgc><vob file="clips/lpcm.mpg"/></pgc></titles></titleset>
  <titleset><titles><video format="pal" resolution="352x288" aspect="4:3"/>
    <audio lang="es"/><pgc><vob file="clips/dts.mpg"/></pgc></titles></titleset>
</dvdauthor>
XML
VIDEO_FORMAT=PAL dvdauthor -x probe.xml >dvdauthor.log 2>&1 || { cat dvdauthor.log; exit 1; }
genisoimage -quiet -dvd-video -udf -V PROBE -o probe.iso probe

rm -rf clips
authoring_done
