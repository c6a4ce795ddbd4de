#!/usr/bin/env bash
# Makes lighthouse.jpg (800 x 600, JPEG), the sample library's photo that lives only in the
# cloud: a lighthouse on a rock under an evening sky, drawn with ImageMagick for this app.
# Run from anywhere: ./make-cloud-sample.sh [output folder]
set -euo pipefail
out="${1:-$(cd "$(dirname "$0")" && pwd)}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
convert -size 800x420 gradient:'#3b4f8c'-'#f6a25a' sky.png
convert -size 800x180 gradient:'#2c5d7c'-'#12324a' sea.png
convert sky.png sea.png -append scene.png
convert scene.png \
    -fill '#fff3c4' -draw 'circle 620,360 620,330' \
    -fill '#2a2522' -draw 'polygon 360,600 400,470 470,455 540,480 590,600' \
    -fill '#f2efe8' -draw 'polygon 440,470 452,250 488,250 500,470' \
    -fill '#c0392b' -draw 'rectangle 446,330 494,360' -draw 'rectangle 443,410 497,440' \
    -fill '#2a2522' -draw 'rectangle 446,225 494,250' \
    -fill '#ffe27a' -draw 'rectangle 454,232 486,248' \
    -fill '#c0392b' -draw 'polygon 442,225 470,195 498,225' \
    -strip -interlace JPEG -quality 85 "$out/lighthouse.jpg"
