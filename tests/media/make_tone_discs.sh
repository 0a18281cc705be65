#!/usr/bin/env bash
# Authors the discs on which decoded sound and pictures are measured, with ffmpeg, spumux and
# dvdauthor, into OUT (default ./tone-discs), and an image of each (genisoimage -dvd-video -udf):
#
#   tones   set 1: one title of 0:20 in two cells (0:10 each), PAL CIF; audio streams, each a
#           sine tone:
#             1 AC-3 2.0   440 Hz, 1000 Hz from 0:15 on
#             2 MPEG-1 layer 2 stereo 880 Hz
#             3 LPCM 16-bit stereo 550 Hz
#             4 DTS stereo 770 Hz
#             5 AC-3 5.1   660 Hz
#           (dvdauthor lists the streams in this order; in the VOB they keep ffmpeg's ids,
#           0x80, 0xC0, 0xA0, 0x81 and 0x88, so that the chain's stream control maps 2, 3 and 4 to
#           VOB streams other than k - 1)
#           subtitle stream 1 made by spumux from clips/picture.png (a red bar and a blue
#           square on a transparent ground), shown from 0:02 to 0:05 at (40, 200); the video is
#           grey, so that a frame under the picture is not black.
#   wide    set 1: 0:06 of 16:9 PAL (720x576), an AC-3 tone of 440 Hz; two subtitle streams,
#           each of a widescreen and a letterbox VOB stream (dvdauthor's modes), all
#           clips/picture.png at their own places:
#             1 wide 0x20 at (100, 480) from 0:01 to 0:02, then clips/noise.png (a unit of
#               several packs) at (100, 100) from 0:03 to 0:04 and the picture again at
#               (60, 440) from 0:05 to 0:06; letterbox 0x21 at (300, 400)
#             2 wide 0x22 at (500, 480); letterbox 0x23 at (40, 60)
#   NAME.iso of each, in OUT (the tones disc).
#
# The discs are made once and kept (support/authoring.sh).
set -euo pipefail

source "$(dirname "$0")/../support/authoring.sh"
authoring_start "${1:-tone-discs}"

tone() { echo "sine=frequency=$1:sample_rate=48000:duration=$2"; }
ffmpeg -loglevel error -y -f lavfi -i "color=c=gray:s=352x288:r=25:d=20" \
    -f lavfi -i "$(tone 440 15)" -f lavfi -i "$(tone 1000 5)" \
    -f lavfi -i "$(tone 660 20)" -f lavfi -i "$(tone 880 20)" -f lavfi -i "$(tone 550 20)" \
    -f lavfi -i "$(tone 770 20)" \
    -filter_complex "[1:a][2:a]concat=n=2:v=0:a=1,aformat=channel_layouts=stereo[a1];
        [3:a]aformat=channel_layouts=5.1[a2];[4:a]aformat=channel_layouts=stereo[a3];
        [5:a]aformat=channel_layouts=stereo[a4];[6:a]aformat=channel_layouts=stereo[a5]" \
    -map 0:v -map '[a1]' -map '[a2]' -map '[a3]' -map '[a4]' -map '[a5]' \
    -c:v mpeg2video -b:v 200k -g 12 -aspect 4:3 \
    -c:a:0 ac3 -b:a:0 96k -c:a:1 ac3 -b:a:1 192k -c:a:2 mp2 -b:a:2 64k -c:a:3 pcm_dvd \
    -c:a:4 dca -strict -2 -b:a:4 768k \
    -f dvd clips/tones.mpg

# The picture: two colours on a transparent ground.
ffmpeg -loglevel error -y -f lavfi -i "color=c=red@1.0:s=120x20,format=rgba" \
    -f lavfi -i "color=c=blue@1.0:s=30x30,format=rgba" -f lavfi -i "color=c=black@0.0:s=200x40,format=rgba" \
    -filter_complex "[2][0]overlay=0:10[g];[g][1]overlay=150:5,format=rgba" -frames:v 1 \
    clips/picture.png
echo '<subpictures><stream><spu start="00:00:02.00" end="00:00:05.00"
    image="clips/picture.png" xoffset="40" yoffset="200"/></stream></subpictures>' >clips/picture.xml
spumux -s 0 clips/picture.xml <clips/tones.mpg >clips/tones-subs.mpg 2>spumux.log ||
    { cat spumux.log; exit 1; }

echo '<dvdauthor dest="tones"><vmgm/><titleset><titles>
    <video format="pal" resolution="352x288" aspect="4:3"/>
    <audio lang="en"/><audio lang="de"/><audio lang="fr"/><audio lang="it"/><audio lang="es"/>
    <subpicture lang="ru"/>
    <pgc><vob file="clips/tones-subs.mpg" chapters="0,0:10"/></pgc></titles></titleset></dvdauthor>' >tones.xml
VIDEO_FORMAT=PAL dvdauthor -x tones.xml >tones.log 2>&1 || { cat tones.log; exit 1; }
mkdir -p tones/AUDIO_TS
genisoimage -quiet -dvd-video -udf -o tones.iso tones

ffmpeg -loglevel error -y -f lavfi -i "color=c=gray:s=720x576:r=25:d=6" -f lavfi -i "$(tone 440 6)" \
    -map 0:v -map 1:a -c:v mpeg2video -b:v 300k -g 12 -aspect 16:9 -c:a ac3 -b:a 96k -ac 2 \
    -f dvd clips/wide.mpg
# Red and blue at random: a run-length coded unit far larger than one pack.
ffmpeg -loglevel error -y -f lavfi -i "nullsrc=s=300x100,format=rgba" \
    -vf "geq=r='255*lt(random(1),0.5)':g=0:b='255*gte(random(1),0.5)':a=255" -frames:v 1 \
    clips/noise.png
spu() { echo "<spu start=\"$1\" end=\"$2\" image=\"clips/$3.png\" xoffset=\"$4\" yoffset=\"$5\"/>"; }
echo "<subpictures><stream>$(spu 00:00:01.00 00:00:02.00 picture 100 480)
    $(spu 00:00:03.00 00:00:04.00 noise 100 100) $(spu 00:00:05.00 00:00:06.00 picture 60 440)
    </stream></subpictures>" >clips/wide0.xml
echo "<subpictures><stream>$(spu 00:00:01.00 00:00:02.00 picture 300 400)</stream></subpictures>" >clips/wide1.xml
echo "<subpictures><stream>$(spu 00:00:01.00 00:00:02.00 picture 500 480)</stream></subpictures>" >clips/wide2.xml
echo "<subpictures><stream>$(spu 00:00:01.00 00:00:02.00 picture 40 60)</stream></subpictures>" >clips/wide3.xml
cp clips/wide.mpg clips/wide-subs.mpg
for n in 0 1 2 3; do
    spumux -s $n clips/wide$n.xml <clips/wide-subs.mpg >clips/wide-next.mpg 2>>spumux.log ||
        { cat spumux.log; exit 1; }
    mv clips/wide-next.mpg clips/wide-subs.mpg
done
echo '<dvdauthor dest="wide"><vmgm/><titleset><titles>
    <video format="pal" resolution="720x576" aspect="16:9" widescreen="nopanscan"/>
    <audio lang="en"/>
    <subpicture lang="en"><stream id="0" mode="widescreen"/><stream id="1" mode="letterbox"/></subpicture>
    <subpicture lang="de"><stream id="2" mode="widescreen"/><stream id="3" mode="letterbox"/></subpicture>
    <pgc><vob file="clips/wide-subs.mpg"/></pgc></titles></titleset></dvdauthor>' >wide.xml
VIDEO_FORMAT=PAL dvdauthor -x wide.xml >wide.log 2>&1 || { cat wide.log; exit 1; }
rm clips/wide*.mpg

authoring_done
