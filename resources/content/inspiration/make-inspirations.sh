#!/usr/bin/env bash
# Makes the home screen's inspiration pictures (800 x 800, JPEG) with ImageMagick, drawn for
# this app: a red umbrella on a grey rainy street, a profile blended with a misty forest,
# and a city skyline split into two colours. Fixed seeds: a run makes the same pictures.
# Run from anywhere: ./make-inspirations.sh [output folder]
set -euo pipefail
out="${1:-$(cd "$(dirname "$0")" && pwd)}"
S=800
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

save() { # file name, then the convert arguments that make the picture
    local name="$1"
    shift
    convert "$@" -resize "${S}x${S}!" -strip -interlace JPEG -quality 85 "$out/$name"
}

# Red umbrella: grey street with rain streaks, one red canopy over a dark figure.
convert -size ${S}x${S} gradient:'#9a9ea3'-'#4a4d52' street.png
convert -size ${S}x${S} xc:black -seed 31 +noise Random -channel G -threshold 99.2% -separate +channel \
    -motion-blur 0x18+100 -level 0%,40% rain.png
convert street.png rain.png -compose Screen -composite \
    -fill '#3a3c40' -draw 'rectangle 0,600 800,800' \
    -fill '#2b2b2e' -draw 'rectangle 385,430 415,640' \
    -fill '#c8161d' -draw 'path "M 250,440 Q 400,260 550,440 Z"' \
    -stroke '#2b2b2e' -strokewidth 6 -draw 'line 400,300 400,560' umbrella.png
save red-umbrella.jpg umbrella.png

# Forest portrait: a profile filled with misty pines over a pale sky.
convert -size ${S}x${S} gradient:'#dfe7ea'-'#9fb3a8' sky.png
convert -size ${S}x${S} xc:none -fill '#2f4a3a' \
    -draw 'polygon 60,800 130,420 200,800' -draw 'polygon 170,800 250,360 330,800' \
    -draw 'polygon 300,800 380,450 460,800' -draw 'polygon 430,800 520,330 610,800' \
    -draw 'polygon 580,800 660,400 740,800' -blur 0x3 pines.png
convert sky.png pines.png -compose Over -composite forest.png
convert -size ${S}x${S} xc:black -fill white \
    -draw 'path "M 300,120 C 470,100 560,230 540,360 L 590,440 L 545,470 C 560,560 520,600 450,610 L 440,800 L 180,800 C 200,650 170,560 200,430 C 150,250 200,140 300,120 Z"' \
    -blur 0x2 head.png
# The third image masks the second: the forest shows only inside the profile.
convert -size ${S}x${S} xc:'#f3efe6' forest.png head.png -composite -fill '#6b4a3a' -colorize 12% portrait.png
save double-forest.jpg portrait.png

# Pop city: a skyline in magenta on the left half and cyan on the right.
convert -size ${S}x${S} gradient:'#ffe3a3'-'#ff8a5c' dusk.png
convert -size ${S}x${S} xc:none -fill '#1d1d28' \
    -draw 'rectangle 40,430 140,800' -draw 'rectangle 150,300 230,800' -draw 'rectangle 240,380 330,800' \
    -draw 'rectangle 340,200 420,800' -draw 'rectangle 430,340 520,800' -draw 'rectangle 530,260 600,800' \
    -draw 'rectangle 610,420 700,800' -draw 'rectangle 710,350 780,800' city.png
convert dusk.png city.png -compose Over -composite skyline.png
convert skyline.png \( +clone -fill '#e0218a' -colorize 55% -crop 400x800+0+0 +repage \) \
    -geometry +0+0 -compose Over -composite \
    \( skyline.png -fill '#14b8d4' -colorize 55% -crop 400x800+400+0 +repage \) \
    -geometry +400+0 -compose Over -composite pop.png
save pop-city.jpg pop.png
