#!/usr/bin/env python3
"""Draws the text tool's colour swatches and writes their colour list.

For every swatch two PNG files are written beside this script: text_color_<name>.png, the
64x64 tile that text is filled with (tiled from the canvas origin, so textures must repeat
without seams), and text_swatch_<name>.png, the 96x96 thumbnail the colour strip shows.
TextToolColorPanelProperties.plist lists them in strip order with the colour to draw on top
of each swatch (black on light swatches, white on dark ones).

Only the standard library is used; the drawing is deterministic, so re-running the script
reproduces the files byte for byte. Run: python3 resources/Text/make_text_swatches.py
"""

import math
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TILE = 64
THUMB = 96

PLAIN = [
    ("black", (0, 0, 0)),
    ("white", (255, 255, 255)),
    ("red", (230, 40, 45)),
    ("orange", (250, 140, 30)),
    ("yellow", (255, 220, 40)),
    ("green", (60, 180, 75)),
    ("teal", (20, 160, 160)),
    ("blue", (40, 100, 230)),
    ("purple", (130, 60, 200)),
    ("pink", (250, 110, 170)),
]
TEXTURES = ["gold", "wood", "marble", "neon"]


def png(path, size, pixel):
    """Writes an opaque RGBA PNG of size x size from pixel(x, y) -> (r, g, b)."""
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            r, g, b = (max(0, min(255, int(round(c)))) for c in pixel(x, y))
            rows += bytes((r, g, b, 255))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        f.write(chunk(b"IEND", b""))


def periodic_noise(seed, cells):
    """Smooth value noise on the unit square that wraps at its edges (seamless tiles)."""
    rnd = random.Random(seed)
    grid = [[rnd.random() for _ in range(cells)] for _ in range(cells)]

    def at(u, v):
        x, y = (u % 1.0) * cells, (v % 1.0) * cells
        x0, y0 = int(x), int(y)
        fx, fy = x - x0, y - y0
        sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        a = grid[y0 % cells][x0 % cells]
        b = grid[y0 % cells][(x0 + 1) % cells]
        c = grid[(y0 + 1) % cells][x0 % cells]
        d = grid[(y0 + 1) % cells][(x0 + 1) % cells]
        return (a * (1 - sx) + b * sx) * (1 - sy) + (c * (1 - sx) + d * sx) * sy

    return at


def fractal(seed):
    layers = [periodic_noise(seed + i, 4 << i) for i in range(4)]

    def at(u, v):
        return sum(layer(u, v) / (1 << i) for i, layer in enumerate(layers)) / 1.875

    return at


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def texture(name):
    """pixel(u, v) for u, v in [0, 1), periodic in both."""
    if name == "gold":
        n = fractal(11)

        def gold(u, v):
            sheen = 0.5 + 0.5 * math.sin(2 * math.pi * (u + v) + 3 * n(u, v))
            return mix((150, 105, 25), (255, 225, 120), sheen)

        return gold
    if name == "wood":
        n = fractal(23)

        def wood(u, v):
            rings = 0.5 + 0.5 * math.sin(2 * math.pi * (3 * v + 1.2 * n(u, v)))
            grain = n(u * 4 % 1.0, v)
            return mix((105, 60, 25), (200, 140, 80), 0.75 * rings + 0.25 * grain)

        return wood
    if name == "marble":
        n = fractal(37)

        def marble(u, v):
            vein = abs(math.sin(2 * math.pi * (u + 2 * n(u, v))))
            return mix((95, 95, 105), (240, 238, 235), vein ** 0.35)

        return marble
    if name == "neon":

        def neon(u, v):
            band = 0.5 + 0.5 * math.sin(2 * math.pi * (u - v))
            glow = 0.5 + 0.5 * math.cos(4 * math.pi * (u + v))
            return mix(mix((255, 40, 200), (40, 240, 255), band), (255, 255, 255), 0.25 * glow)

        return neon
    raise ValueError(name)


def inverse_of(rgb):
    r, g, b = (c / 255.0 for c in rgb)
    light = (299 * r + 587 * g + 114 * b) / 1000 >= 0.5
    return (0.0, 0.0, 0.0) if light else (1.0, 1.0, 1.0)


def average(pixel, size):
    total = [0.0, 0.0, 0.0]
    for y in range(size):
        for x in range(size):
            for i, c in enumerate(pixel(x, y)):
                total[i] += c
    return tuple(t / (size * size) for t in total)


def main():
    entries = []
    for name, rgb in PLAIN:
        for prefix, size in (("text_color_", TILE), ("text_swatch_", THUMB)):
            png(os.path.join(HERE, prefix + name + ".png"), size, lambda x, y, c=rgb: c)
        entries.append((name, inverse_of(rgb)))
    for name in TEXTURES:
        tex = texture(name)
        for prefix, size in (("text_color_", TILE), ("text_swatch_", THUMB)):
            png(os.path.join(HERE, prefix + name + ".png"), size,
                lambda x, y, s=size: tex(x / s, y / s))
        entries.append((name, inverse_of(average(lambda x, y: tex(x / TILE, y / TILE), TILE))))

    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
        '<plist version="1.0">',
        "<dict>",
        "\t<key>ColorProperties</key>",
        "\t<array>",
    ]
    for name, inv in entries:
        lines += [
            "\t\t<dict>",
            "\t\t\t<key>ColorImageName</key>",
            "\t\t\t<string>text_color_%s</string>" % name,
            "\t\t\t<key>ColorThumbImageName</key>",
            "\t\t\t<string>text_swatch_%s</string>" % name,
        ]
        for key, value in zip(("RValueInverse", "GValueInverse", "BValueInverse"), inv):
            lines += ["\t\t\t<key>%s</key>" % key, "\t\t\t<real>%g</real>" % value]
        lines += ["\t\t\t<key>AValueInverse</key>", "\t\t\t<real>1</real>", "\t\t</dict>"]
    lines += ["\t</array>", "</dict>", "</plist>", ""]
    with open(os.path.join(HERE, "TextToolColorPanelProperties.plist"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
