#!/usr/bin/env bash
# Draws the app's icon at the sizes the desktop's hicolor theme uses (the scalable SVG beside
# them is the same drawing): a photo half grey, half in colour, on a dark rounded square.
# Needs ImageMagick; run from this folder after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")"
name=com.newtintora.app
master="$(mktemp --suffix=.png)"
trap 'rm -f "$master"' EXIT
convert -size 1024x1024 xc:none \
  -fill '#2F2F33' -draw 'roundrectangle 64,64 960,960 192,192' \
  -fill '#9C9C9C' -draw 'circle 512,512 512,192' \
  -fill '#EE546B' -draw 'path "M 512,192 A 320,320 0 0 1 512,832 Z"' \
  -fill none -stroke '#FFFFFF' -strokewidth 32 -draw 'circle 512,512 512,192' \
  "$master"
for size in 48 64 128 256 512; do
  mkdir -p "icons/hicolor/${size}x${size}/apps"
  convert "$master" -filter Lanczos -resize "${size}x${size}" -depth 8 -strip \
    "icons/hicolor/${size}x${size}/apps/$name.png"
done
