#!/usr/bin/env bash
# Builds draw_artwork.cpp and redraws the server features' artwork beside it.
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
c++ -std=c++20 -O2 -Wall -Wextra -o "$OUT/draw_artwork" "$HERE/draw_artwork.cpp" $(pkg-config --cflags --libs cairo)
"$OUT/draw_artwork" "$HERE"
