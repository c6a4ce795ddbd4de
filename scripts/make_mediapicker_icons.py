#!/usr/bin/env python3
"""Draws the media picker's own icons into resources/VRNMediaPicker as PNG files at 3x.

Shapes are described by coverage functions sampled 4x4 per pixel, so the script needs
nothing beyond the standard library. Run it again after changing a shape.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "VRNMediaPicker")
SCALE = 3
SUB = 4


def write_png(path, w, h, rgba_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(name, size_pt, layers):
    """layers: list of (inside(x, y) -> bool in points, (r, g, b, a)) painted in order."""
    w = h = int(size_pt * SCALE)
    rows = []
    for py in range(h):
        row = []
        for px in range(w):
            r = g = b = a = 0.0
            for (inside, (cr, cg, cb, ca)) in layers:
                n = 0
                for sy in range(SUB):
                    for sx in range(SUB):
                        x = (px + (sx + 0.5) / SUB) / SCALE
                        y = (py + (sy + 0.5) / SUB) / SCALE
                        if inside(x, y):
                            n += 1
                cov = n / (SUB * SUB) * ca
                if cov <= 0:
                    continue
                # "over" compositing, straight alpha
                na = cov + a * (1 - cov)
                if na > 0:
                    r = (cr * cov + r * a * (1 - cov)) / na
                    g = (cg * cov + g * a * (1 - cov)) / na
                    b = (cb * cov + b * a * (1 - cov)) / na
                a = na
            row += [round(r), round(g), round(b), round(a * 255)]
        rows.append(row)
    write_png(os.path.join(OUT, name + "@3x.png"), w, h, rows)


def circle(cx, cy, rad):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def segment(ax, ay, bx, by, half):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        qx, qy = ax + t * dx, ay + t * dy
        return (x - qx) ** 2 + (y - qy) ** 2 <= half * half
    return inside


def rect(x0, y0, x1, y1, radius=0.0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius + 1e-9
    return inside


def any_of(*fs):
    return lambda x, y: any(f(x, y) for f in fs)


PINK = (236, 0, 140, 1.0)
WHITE = (255, 255, 255, 1.0)
INK = (56, 56, 56, 1.0)


def main():
    os.makedirs(OUT, exist_ok=True)
    render("IMP_tick", 30, [(circle(15, 15, 14), PINK),
                            (any_of(segment(8.5, 15.5, 13, 20, 1.6), segment(13, 20, 21.5, 10.5, 1.6)), WHITE)])
    render("thumb_overlay", 40, [(rect(0, 0, 40, 40), (236, 0, 140, 0.18)),
                                 (lambda x, y: x < 1.5 or y < 1.5 or x > 38.5 or y > 38.5, PINK)])
    render("IMP_cross", 22, [(circle(11, 11, 8), (0, 0, 0, 0.65)),
                             (any_of(segment(8, 8, 14, 14, 1.1), segment(14, 8, 8, 14, 1.1)), WHITE)])
    render("IMP_close", 24, [(any_of(segment(6, 6, 18, 18, 1.2), segment(18, 6, 6, 18, 1.2)), INK)])
    render("IMP_camera", 24, [(rect(3, 7, 21, 19, 2.5), INK), (rect(8, 4.5, 16, 8, 1), INK),
                              (circle(12, 13, 4.2), WHITE), (circle(12, 13, 2.6), INK)])
    render("IMP_cloud", 18, [(any_of(circle(6, 11, 4), circle(10, 8, 5), circle(13.5, 11.5, 3.5),
                                     rect(6, 11, 13.5, 15, 0)), (0, 0, 0, 0.45)),
                             (any_of(circle(6, 11, 3), circle(10, 8, 4), circle(13.5, 11.5, 2.5),
                                     rect(6, 11, 13.5, 14, 0)), WHITE)])
    render("video_icon", 12, [(rect(0.5, 3, 8, 9, 1), WHITE),
                              (lambda x, y: 8 <= x <= 11.5 and abs(y - 6) <= (x - 8) * 0.85 + 0.6, WHITE)])


if __name__ == "__main__":
    main()
