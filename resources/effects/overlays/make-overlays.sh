#!/usr/bin/env bash
# Makes the double-exposure overlays image_1.jpg … image_25.jpg (1536 x 1536, JPEG, at most
# 200 KB each) with ImageMagick. Every random step has a fixed seed, so a run makes the same
# pictures again. Run from anywhere: ./make-overlays.sh [output folder]
set -euo pipefail
out="${1:-$(cd "$(dirname "$0")" && pwd)}"
S=1536
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

save() { # number, then the convert arguments that make the picture
    local n="$1"
    shift
    # jpeg:extent picks the highest quality that stays within the size cap.
    convert "$@" -resize "${S}x${S}!" -strip -interlace JPEG -sampling-factor 4:2:0 -quality 82 \
        -define jpeg:extent=195KB "$out/image_$n.jpg"
}

# 1 cloud sky at noon, 2 pink dawn clouds, 3 stormy grey
convert -size ${S}x${S} -seed 11 plasma:grey50-grey50 -colorspace Gray -blur 0x18 -auto-level -level 30%,100% c1.png
convert -size ${S}x${S} gradient:'#2a64b0'-'#b5dcf5' c1.png -compose Screen -composite one.png
save 1 one.png
convert -size ${S}x${S} -seed 12 plasma:grey50-grey50 -colorspace Gray -blur 0x20 -auto-level c2.png
convert -size ${S}x${S} gradient:'#5a3d7a'-'#f2a38a' c2.png -compose Screen -composite two.png
save 2 two.png
convert -size ${S}x${S} -seed 13 plasma:grey40-grey60 -colorspace Gray -blur 0x14 -auto-level -level 0%,80% c3.png
convert -size ${S}x${S} gradient:'#2b2f36'-'#7d858f' c3.png -compose Overlay -composite three.png
save 3 three.png

# 4 starfield, 5 stars over a violet horizon
stars() { # seed, density, background
    convert -size ${S}x${S} xc:"$3" -seed "$1" +noise Random -channel G -threshold "$2" -separate +channel \
        -morphology Dilate Disk:1 -blur 0x0.8 st.png
    convert -size ${S}x${S} xc:"$3" st.png -compose Screen -composite "${!#}"
}
stars 21 99.6% '#05070f' s4.png
save 4 s4.png
convert -size ${S}x${S} gradient:'#070a1e'-'#4b2a6b' g5.png
convert -size ${S}x${S} xc:black -seed 22 +noise Random -channel G -threshold 99.7% -separate +channel \
    -morphology Dilate Disk:1 -blur 0x0.7 st5.png
convert g5.png st5.png -compose Screen -composite s5.png
save 5 s5.png

# 6 nebula magenta/teal, 7 nebula orange, 8 galaxy band
nebula() { # seed, colour a, colour b
    convert -size 512x512 -seed "$1" plasma:"$2"-"$3" -blur 0x10 -modulate 100,160 neb.png
    convert -size 512x512 -seed "$1" plasma:grey50-grey50 -colorspace Gray -blur 0x8 -auto-level -level 40%,100% mask.png
    convert neb.png mask.png -compose Multiply -composite -resize ${S}x${S}! nebc.png
    convert -size ${S}x${S} xc:black -seed "$1" +noise Random -channel G -threshold 99.75% -separate +channel \
        -morphology Dilate Disk:1 -blur 0x0.7 nst.png
    convert nebc.png nst.png -compose Screen -composite "${!#}"
}
nebula 31 '#c02bb0' '#1ab3c4' n6.png
save 6 n6.png
nebula 32 '#f07a1a' '#401060' n7.png
save 7 n7.png
nebula 33 '#3050d0' '#e0e0ff' n8.png
convert n8.png -distort SRT 35 n8r.png
save 8 n8r.png

# 9, 10 misty forest: rows of pine silhouettes fading into fog
forest() { # seed, sky, tree colour
    convert -size ${S}x${S} gradient:"$2"-'#f4f4f0' fog.png
    local draw=""
    RANDOM=$1
    for row in 0 1 2; do
        local base=$((820 + row * 230)) shade=$((55 - row * 18))
        for i in $(seq 0 30); do
            local x=$((i * 52 + RANDOM % 40 - 20)) h=$((260 + RANDOM % 260 + row * 60)) w=$((40 + RANDOM % 30))
            draw+=" -fill gray${shade} -draw \"polygon $x,$((base - h)) $((x - w)),$((base + 40)) $((x + w)),$((base + 40))\""
        done
        draw+=" -fill gray${shade} -draw \"rectangle 0,$((base + 30)) $S,$S\""
    done
    eval convert -size ${S}x${S} xc:white $draw -blur 0x2 trees.png
    convert fog.png \( trees.png -fill "$3" -tint 100 \) -compose Multiply -composite "${!#}"
}
forest 41 '#c9d5d2' '#1f3a2c' f9.png
save 9 f9.png
forest 42 '#aab7c9' '#20263a' f10.png
save 10 f10.png

# 11, 12 mountain ridges at dawn and in blue haze
ridges() { # seed, sky top, sky bottom, ridge colour
    convert -size ${S}x${S} gradient:"$2"-"$3" sky.png
    local layers="" y0
    RANDOM=$1
    for layer in 0 1 2 3; do
        y0=$((700 + layer * 170))
        local pts="0,$S 0,$y0"
        local x=0 y=$y0
        while [ $x -lt $S ]; do
            x=$((x + 40 + RANDOM % 80))
            y=$((y + RANDOM % 160 - 80))
            [ $y -lt $((y0 - 260)) ] && y=$((y0 - 260))
            [ $y -gt $((y0 + 120)) ] && y=$((y0 + 120))
            pts+=" $x,$y"
        done
        pts+=" $S,$S"
        local shade=$((70 - layer * 20))
        layers+=" -fill gray${shade} -draw \"polygon $pts\""
    done
    eval convert -size ${S}x${S} xc:white $layers -blur 0x1.5 ridge.png
    convert sky.png \( ridge.png -fill "$4" -tint 100 \) -compose Multiply -composite "${!#}"
}
ridges 51 '#f6b56b' '#fde6c7' '#4a2f4f' m11.png
save 11 m11.png
ridges 52 '#7fa3c7' '#e3ecf4' '#23364f' m12.png
save 12 m12.png

# 13, 14 dusk skyline with lit windows
skyline() { # seed, sky top, sky bottom
    convert -size ${S}x${S} gradient:"$2"-"$3" sky.png
    local draw="" x=0 lights=""
    RANDOM=$1
    while [ $x -lt $S ]; do
        local w=$((60 + RANDOM % 110)) h=$((300 + RANDOM % 620))
        draw+=" -draw \"rectangle $x,$((S - h)) $((x + w)),$S\""
        for k in $(seq 1 12); do
            local wx=$((x + 8 + RANDOM % (w - 16 > 1 ? w - 16 : 1))) wy=$((S - h + 20 + RANDOM % (h - 40)))
            lights+=" -draw \"rectangle $wx,$wy $((wx + 6)),$((wy + 9))\""
        done
        x=$((x + w + RANDOM % 14))
    done
    eval convert sky.png -fill "'#14121f'" $draw -fill "'#ffd27a'" $lights '"${!#}"'
}
skyline 61 '#1d2a5a' '#f08a4b' k13.png
save 13 k13.png
skyline 62 '#0e1330' '#7a4a8a' k14.png
save 14 k14.png

# 15, 16 sea: horizon, sky and rippled water
sea() { # seed, sky top, horizon, water
    convert -size ${S}x768 gradient:"$2"-"$3" top.png
    convert -size 512x256 -seed "$1" plasma:grey50-grey50 -colorspace Gray -motion-blur 0x30+0 -auto-level \
        -resize ${S}x768! waves.png
    convert -size ${S}x768 gradient:"$3"-"$4" water.png
    convert water.png waves.png -compose Overlay -composite bottom.png
    convert top.png bottom.png -append "${!#}"
}
sea 71 '#5d8fc4' '#f1e4d0' '#1f4f6f' w15.png
save 15 w15.png
sea 72 '#2a1f4a' '#f29b6b' '#2a2440' w16.png
save 16 w16.png

# 17, 18, 19 bokeh: soft out-of-focus lights
bokeh() { # seed, background, three colours
    local draw=""
    RANDOM=$1
    for i in $(seq 0 70); do
        local x=$((RANDOM % S)) y=$((RANDOM % S)) r=$((30 + RANDOM % 110))
        local colours=("$3" "$4" "$5")
        draw+=" -fill \"${colours[$((RANDOM % 3))]}\" -draw \"circle $x,$y $((x + r)),$y\""
    done
    eval convert -size ${S}x${S} xc:black $draw -blur 0x14 lights.png
    convert -size ${S}x${S} xc:"$2" lights.png -compose Screen -composite "${!#}"
}
bokeh 81 '#0b0b14' '#ffcf70aa' '#ff7a5a88' '#fff2c899' b17.png
save 17 b17.png
bokeh 82 '#06121a' '#6ad0ffaa' '#3a7bff88' '#c8f0ff99' b18.png
save 18 b18.png
bokeh 83 '#140810' '#ff5ab4aa' '#ffd45a88' '#ffffff66' b19.png
save 19 b19.png

# 20, 21 smoke: swirled wisps on black
smoke() { # seed, tint
    convert -size 512x512 -seed "$1" plasma:grey50-grey50 -colorspace Gray -blur 0x4 -auto-level \
        -level 45%,100% -swirl 160 -resize ${S}x${S}! -blur 0x3 wisp.png
    convert wisp.png -fill "$2" -tint 100 "${!#}"
}
smoke 91 '#d8e4ff' k20.png
save 20 k20.png
smoke 92 '#ffb08a' k21.png
save 21 k21.png

# 22, 23 foliage: layered leaves in greens
foliage() { # seed, dark, light
    local draw=""
    RANDOM=$1
    for i in $(seq 0 520); do
        local x=$((RANDOM % S)) y=$((RANDOM % S)) a=$((20 + RANDOM % 60)) b=$((8 + RANDOM % 22)) r=$((RANDOM % 180))
        local g=$((40 + RANDOM % 60))
        draw+=" -fill gray$g -draw \"translate $x,$y rotate $r ellipse 0,0 $a,$b 0,360\""
    done
    eval convert -size ${S}x${S} xc:gray10 $draw -blur 0x1.2 leaves.png
    convert leaves.png +level-colors "$2","$3" "${!#}"
}
foliage 101 '#08200e' '#9fd36a' l22.png
save 22 l22.png
foliage 102 '#1a1406' '#d8b04a' l23.png
save 23 l23.png

# 24 aurora over a dark ridge, 25 sunset sun behind haze
convert -size 512x512 -seed 111 plasma:'#10ff90'-'#2040ff' -blur 0x12 -motion-blur 0x60+90 au.png
convert -size ${S}x${S} gradient:'#020612'-'#0b2030' base.png
convert base.png \( au.png -resize ${S}x${S}! -evaluate multiply 0.8 \) -compose Screen -composite a24.png
convert a24.png -fill '#030405' -draw "polygon 0,1536 0,1240 300,1120 560,1230 820,1080 1100,1210 1536,1100 1536,1536" a24b.png
save 24 a24b.png
convert -size ${S}x${S} gradient:'#ff9a3c'-'#5a1e4a' g25.png
convert g25.png -fill '#ffe9b0' -draw "circle 768,900 768,700" -blur 0x8 \
    \( -size ${S}x${S} -seed 112 plasma:grey50-grey50 -colorspace Gray -blur 0x16 -auto-level -level 40%,100% \) \
    -compose Screen -composite sun25.png
save 25 sun25.png

ls -l "$out"/image_*.jpg
