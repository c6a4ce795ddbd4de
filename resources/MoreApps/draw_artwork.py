#!/usr/bin/env python3
"""Draws the more-apps artwork: the maker's app icons (vector for the packaged records,
bitmaps at 1x, 2x and 3x for the content server's more-apps folder, which the app maps here),
the star strips of ratings and native ads, the list placeholder and the side-menu pictures.

    python3 draw_artwork.py            (writes into this folder)
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The maker's apps: icon name -> (top colour, bottom colour, glyph).
APPS = {
    "photoblendstudio": ((0x8E, 0x2D, 0xE2), (0xEC, 0x00, 0x8C), "rings"),
    "collagebox": ((0x00, 0xB4, 0xDB), (0x00, 0x83, 0xB0), "grid"),
    "textonphoto": ((0xFC, 0x67, 0x67), (0xEC, 0x00, 0x8C), "bars"),
    "sketchpaint": ((0x11, 0x99, 0x8E), (0x38, 0xEF, 0x7D), "rings"),
    "tintora": ((0x2A, 0x2A, 0x2A), (0x55, 0x55, 0x55), "rings"),
}
RATINGS = ["4", "4.5", "4.7", "5"]
STAR_GOLD = (0xFF, 0x9F, 0x0A)
STAR_GREY = (0xD1, 0xD1, 0xD6)


def hexc(c):
    return "#%02X%02X%02X" % c


# ---- vector pictures (the app renders SVG at the screen's scale)

def star_points(cx, cy, r_out, r_in):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = r_out if i % 2 == 0 else r_in
        pts.append("%.2f,%.2f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return " ".join(pts)


def star_strip_svg(value, width=70, height=14):
    """Five stars, `value` of them gold (halves drawn half gold)."""
    side = height
    gap = (width - 5 * side) / 4.0
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' %
             (width, height, width, height), '<defs>']
    for i in range(5):
        fill = max(0.0, min(1.0, value - i))
        parts.append('<linearGradient id="s%d" x1="0" x2="1" y1="0" y2="0">'
                     '<stop offset="%.2f" stop-color="%s"/><stop offset="%.2f" stop-color="%s"/>'
                     '</linearGradient>' % (i, fill, hexc(STAR_GOLD), fill, hexc(STAR_GREY)))
    parts.append('</defs>')
    for i in range(5):
        cx = i * (side + gap) + side / 2.0
        parts.append('<polygon points="%s" fill="url(#s%d)"/>' % (star_points(cx, height / 2.0, side / 2.0,
                                                                             side / 4.6), i))
    parts.append('</svg>')
    return "".join(parts)


def glyph_svg(kind, size):
    s = size
    if kind == "rings":
        return ('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="none" stroke="white" stroke-width="%.1f"/>'
                '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="none" stroke="white" stroke-width="%.1f" opacity="0.7"/>'
                % (s * 0.42, s * 0.5, s * 0.2, s * 0.06, s * 0.58, s * 0.5, s * 0.2, s * 0.06))
    if kind == "grid":
        cells = []
        for r in range(2):
            for c in range(2):
                cells.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="white" opacity="%.2f"/>'
                             % (s * (0.26 + c * 0.25), s * (0.26 + r * 0.25), s * 0.22, s * 0.22, s * 0.03,
                                0.95 - 0.15 * (r + c)))
        return "".join(cells)
    return "".join('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="white" opacity="%.2f"/>'
                   % (s * 0.25, s * (0.3 + i * 0.16), s * (0.5 - i * 0.1), s * 0.09, s * 0.04, 1 - i * 0.2)
                   for i in range(3))


def icon_svg(name, size=60):
    top, bottom, glyph = APPS[name]
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            '<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/></linearGradient></defs>'
            '<rect width="%d" height="%d" rx="%.1f" fill="url(#g)"/>%s</svg>'
            % (size, size, size, size, hexc(top), hexc(bottom), size, size, size * 0.22, glyph_svg(glyph, size)))


# The names the side-menu tiles show beside the icons, one or two lines each.
MENU_NAMES = {
    "photoblendstudio": ("Photo Blend", "Studio"),
    "collagebox": ("Collage Box",),
    "textonphoto": ("Text on", "Photo"),
    "sketchpaint": ("Sketch Paint",),
    "tintora": ("Tintora",),
}
# The side-menu tile: the size the menu gives it on a phone (half its column, 76 high). The
# icon and the name keep 12 points off the top and bottom, so a wider tile (on a pad), which
# fills its height and crops the picture's top and bottom, still shows them whole.
MENU_TILE_W, MENU_TILE_H = 162, 76


def menu_tile_svg(name):
    """A side-menu tile picture: the icon and the app's name on a soft band."""
    top, bottom, glyph = APPS[name]
    icon = 48
    icon_x, icon_y = 10, (MENU_TILE_H - icon) // 2
    text_x = icon_x + icon + 8
    lines = MENU_NAMES[name]
    line_h = 15
    first_baseline = MENU_TILE_H / 2.0 - (len(lines) - 1) * line_h / 2.0 + 4.5
    text = "".join('<text x="%d" y="%.1f" font-family="Roboto, sans-serif" font-size="13" font-weight="bold" '
                   'fill="#383838">%s</text>' % (text_x, first_baseline + i * line_h, line)
                   for i, line in enumerate(lines))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            '<rect width="%d" height="%d" rx="5" fill="%s" opacity="0.15"/>'
            '<g transform="translate(%d,%d)"><rect width="%d" height="%d" rx="10" fill="%s"/>%s</g>%s</svg>'
            % (MENU_TILE_W, MENU_TILE_H, MENU_TILE_W, MENU_TILE_H, MENU_TILE_W, MENU_TILE_H, hexc(top),
               icon_x, icon_y, icon, icon, hexc(bottom), glyph_svg(glyph, icon), text))


PLACEHOLDER_SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">'
                   '<rect width="64" height="64" rx="14" fill="#E5E5EA"/>'
                   '<rect x="18" y="18" width="28" height="28" rx="6" fill="none" stroke="#C7C7CC" stroke-width="3"/>'
                   '</svg>')

MORE_APPS_MENU_SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="47" height="47" viewBox="0 0 47 47">'
                      + "".join('<rect x="%d" y="%d" width="17" height="17" rx="4" fill="#383838" opacity="%.2f"/>'
                                % (5 + c * 20, 5 + r * 20, 0.9 - 0.2 * (r + c)) for r in range(2) for c in range(2))
                      + '</svg>')


# ---- bitmaps (the content server's folder is answered from here)

def write_png(path, width, height, pixel):
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            row.extend(pixel(x, y))
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def coverage(inside, x, y, n=3):
    hits = 0
    for j in range(n):
        for i in range(n):
            if inside(x + (i + 0.5) / n, y + (j + 0.5) / n):
                hits += 1
    return hits / float(n * n)


def rounded_rect_inside(w, h, r):
    def inside(px, py):
        qx = min(max(px, r), w - r)
        qy = min(max(py, r), h - r)
        return (px - qx) ** 2 + (py - qy) ** 2 <= r * r and 0 <= px <= w and 0 <= py <= h
    return inside


def glyph_inside(kind, s):
    if kind == "rings":
        def inside(px, py):
            for cx, op in ((0.42, 1.0), (0.58, 0.7)):
                d = math.hypot(px - s * cx, py - s * 0.5)
                if abs(d - s * 0.2) <= s * 0.03:
                    return op
            return 0
        return inside
    if kind == "grid":
        def inside(px, py):
            for r in range(2):
                for c in range(2):
                    x0, y0 = s * (0.26 + c * 0.25), s * (0.26 + r * 0.25)
                    if x0 <= px <= x0 + s * 0.22 and y0 <= py <= y0 + s * 0.22:
                        return 0.95 - 0.15 * (r + c)
            return 0
        return inside

    def inside(px, py):
        for i in range(3):
            x0, y0 = s * 0.25, s * (0.3 + i * 0.16)
            if x0 <= px <= x0 + s * (0.5 - i * 0.1) and y0 <= py <= y0 + s * 0.09:
                return 1 - i * 0.2
        return 0
    return inside


def icon_png(path, name, px):
    top, bottom, glyph = APPS[name]
    shape = rounded_rect_inside(px, px, px * 0.22)
    mark = glyph_inside(glyph, px)

    def pixel(x, y):
        a = coverage(shape, x, y)
        t = y / float(max(1, px - 1))
        base = [top[k] * (1 - t) + bottom[k] * t for k in range(3)]
        g = mark(x + 0.5, y + 0.5)
        col = [base[k] * (1 - g) + 255 * g for k in range(3)]
        return bytes([int(col[0]), int(col[1]), int(col[2]), int(round(a * 255))])
    write_png(path, px, px, pixel)


def stars_png(path, value, w, h):
    side = h
    gap = (w - 5 * side) / 4.0
    pts = []
    for i in range(5):
        cx = i * (side + gap) + side / 2.0
        poly = [(cx + (side / 2.0 if k % 2 == 0 else side / 4.6) * math.cos(-math.pi / 2 + k * math.pi / 5),
                 h / 2.0 + (side / 2.0 if k % 2 == 0 else side / 4.6) * math.sin(-math.pi / 2 + k * math.pi / 5))
                for k in range(10)]
        pts.append((cx - side / 2.0, poly))

    def in_poly(poly, x, y):
        inside = False
        j = len(poly) - 1
        for i in range(len(poly)):
            xi, yi = poly[i]
            xj, yj = poly[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return inside

    def pixel(x, y):
        for i, (left, poly) in enumerate(pts):
            a = coverage(lambda px, py: in_poly(poly, px, py), x, y)
            if a > 0:
                fill = max(0.0, min(1.0, value - i))
                col = STAR_GOLD if (x + 0.5 - left) / side <= fill else STAR_GREY
                return bytes([col[0], col[1], col[2], int(round(a * 255))])
        return bytes([0, 0, 0, 0])
    write_png(path, w, h, pixel)


def main():
    def svg(name, text):
        with open(os.path.join(HERE, name + ".svg"), "w") as f:
            f.write(text + "\n")

    # Native-ad stars and the "More Apps" table's stars (whole and half stars, none to five).
    for name, value in (("stars_5", 5), ("stars_4_5", 4.5), ("stars_4", 4), ("stars_3_5", 3.5)):
        svg(name, star_strip_svg(value))
    for halves in range(0, 11):
        svg("rating_%.1f" % (halves / 2.0), star_strip_svg(halves / 2.0))
    # The share-sheet list's packaged rating pictures, by the records' rating texts.
    for rating in RATINGS:
        svg("vrnmoreapps_rating_%s_Star" % rating, star_strip_svg(float(rating)))
    svg("placeholder-for-more-apps", PLACEHOLDER_SVG)
    svg("ALL_more_apps", MORE_APPS_MENU_SVG)
    for name in APPS:
        svg(name, icon_svg(name))
        svg(name + "_shop", icon_svg(name, 80))
        svg(name + "_menu", menu_tile_svg(name))
    # The content server's more-apps folder: icons and rating strips at three scales.
    for scale, suffix in ((1, ""), (2, "@2x"), (3, "@3x")):
        for name in APPS:
            icon_png(os.path.join(HERE, name + suffix + ".png"), name, 60 * scale)
        for rating in RATINGS:
            stars_png(os.path.join(HERE, rating + suffix + ".png"), float(rating), 70 * scale, 14 * scale)


if __name__ == "__main__":
    main()
