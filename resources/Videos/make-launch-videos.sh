#!/bin/sh
# Regenerates the two launch videos: the app's name on a colour background, portrait,
# H.264 yuv420p, small enough to ship. Run from anywhere; needs the ffmpeg CLI and the
# DejaVu fonts.
set -e
cd "$(dirname "$0")"
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
ENC="-c:v libx264 -preset veryslow -crf 30 -pix_fmt yuv420p -g 25 -movflags +faststart -an -map_metadata -1"

# First video: the name fades in over a deep blue background, 2.5 s.
ffmpeg -y -hide_banner -loglevel error \
  -f lavfi -i "color=c=0x1E2A78:s=360x640:r=25:d=2.5" \
  -vf "drawtext=fontfile=$FONT:text='NewTintora':fontsize=44:fontcolor=white:x=(w-tw)/2:y=(h-th)/2:alpha='min(1,t/1.2)'" \
  $ENC splash_video_main.mp4

# Loop video: the name resting on the same colour with a slow brightness pulse, 2 s, so
# that it loops without a visible jump.
ffmpeg -y -hide_banner -loglevel error \
  -f lavfi -i "color=c=0x1E2A78:s=360x640:r=25:d=2" \
  -vf "drawtext=fontfile=$FONT:text='NewTintora':fontsize=44:fontcolor=white:x=(w-tw)/2:y=(h-th)/2:alpha='0.75+0.25*cos(2*PI*t/2)'" \
  $ENC splash_video_loop.mp4
