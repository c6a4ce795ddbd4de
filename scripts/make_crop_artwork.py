#!/usr/bin/env python3
"""Draws the crop tool's artwork as SVG: the ratio buttons "VRNRatio%02d" (0 to 9) and their
selected "_s" forms, the straighten dial's wheel and its marker "rotation_angle_nob".

Run from the repository root: python3 scripts/make_crop_artwork.py
"""
import math
import os

OUT = os.path.join("resources", "photoeditor", "crop")

# Index -> (width, height) of the frame drawn; 0 is "Original", drawn as a photo frame.
RATIOS = [None, (1, 1), (4, 5), (4, 3), (2, 1), (5, 7), (7, 4), (16, 9), (9, 16), (7, 5)]
LABELS = ["", "1:1", "4:5", "4:3", "2:1", "5:7", "7:4", "16:9", "9:16", "7:5"]
NORMAL = "#7D7D7D"
SELECTED = "#FFFFFF"


def ratio_button(index, colour):
    size = 40.0
    box = 26.0  # the largest frame side, above a 10-point label
    parts = []
    if RATIOS[index] is None:
        w, h = 26.0, 20.0
        x, y = (size - w) / 2, 4.0
        parts.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="2" fill="none" '
                     f'stroke="{colour}" stroke-width="1.6"/>')
        # A mountain and a sun: a photo.
        parts.append(f'<polyline points="{x + 2},{y + h - 2} {x + 9},{y + 9} {x + 14},{y + 14} '
                     f'{x + 18},{y + 11} {x + w - 2},{y + h - 2}" fill="none" stroke="{colour}" '
                     f'stroke-width="1.4" stroke-linejoin="round"/>')
        parts.append(f'<circle cx="{x + w - 7}" cy="{y + 6}" r="2.2" fill="{colour}"/>')
        label = "Orig"
    else:
        rw, rh = RATIOS[index]
        k = box / max(rw, rh) * 0.85
        w, h = rw * k, rh * k
        x, y = (size - w) / 2, 2 + (box - h) / 2
        parts.append(f'<rect x="{x:.2f}" y="{y:.2f}" width="{w:.2f}" height="{h:.2f}" rx="1.5" '
                     f'fill="none" stroke="{colour}" stroke-width="1.6"/>')
        label = LABELS[index]
    parts.append(f'<text x="20" y="38" font-family="sans-serif" font-size="8" text-anchor="middle" '
                 f'fill="{colour}">{label}</text>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40" viewBox="0 0 40 40">'
            + "".join(parts) + "</svg>\n")


def wheel(diameter=540.0):
    r = diameter / 2
    lines = []
    for degree in range(360):
        a = math.radians(degree)
        long_tick = degree % 5 == 0
        inner = r - (14 if long_tick else 7)
        outer = r - 2
        x0, y0 = r + inner * math.sin(a), r + inner * math.cos(a)
        x1, y1 = r + outer * math.sin(a), r + outer * math.cos(a)
        width = 1.6 if long_tick else 0.8
        lines.append(f'<line x1="{x0:.2f}" y1="{y0:.2f}" x2="{x1:.2f}" y2="{y1:.2f}" '
                     f'stroke="#FFFFFF" stroke-width="{width}"/>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{diameter:g}" height="{diameter:g}" '
            f'viewBox="0 0 {diameter:g} {diameter:g}">'
            f'<circle cx="{r:g}" cy="{r:g}" r="{r - 1:g}" fill="none" stroke="#5A5A5A" stroke-width="1"/>'
            + "".join(lines) + "</svg>\n")


def nob():
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">'
            '<path d="M5 0 L10 9 L0 9 Z" fill="#FFD23F"/></svg>\n')


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {}
    for i in range(10):
        files[f"VRNRatio{i:02d}.svg"] = ratio_button(i, NORMAL)
        files[f"VRNRatio{i:02d}_s.svg"] = ratio_button(i, SELECTED)
    files["rotation_angle_wheel.svg"] = wheel()
    files["rotation_angle_nob.svg"] = nob()
    for name, text in files.items():
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
