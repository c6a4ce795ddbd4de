#!/usr/bin/env python3
"""Draws the artwork of the settings screen, the side menu and the navigation drawer as
SVG files beside this script. Run it again after changing a drawing; the files it writes
are the ones the app packages.

  st_*       settings rows and the close button: light line icons for the dark list
  ALL_*      side-menu buttons: coloured icons on the light menu
  more_apps, rate, contact, drawer_instagram   drawer rows and footer (grey)
  home_side_menu  the home screen's button that opens the side menu
  launch-img the app's picture, shared with the app and shown on the device card
"""

import math
import pathlib

HERE = pathlib.Path(__file__).resolve().parent


def svg(name, size, body, view=None):
    w, h = size if isinstance(size, tuple) else (size, size)
    vb = view or f"0 0 {w} {h}"
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{vb}">\n'
            f"{body}\n</svg>\n")
    (HERE / f"{name}.svg").write_text(text)


def stroke(colour, width=2):
    return (f'fill="none" stroke="{colour}" stroke-width="{width}" '
            'stroke-linecap="round" stroke-linejoin="round"')


# ---- shapes shared by the three families (drawn in a 24-point box)

def book(c):
    return (f'<g {stroke(c)}><path d="M4 5.5C6.5 4 9.5 4 12 6c2.5-2 5.5-2 8-.5V19c-2.5-1.5-5.5-1.5-8 .5'
            f'-2.5-2-5.5-2-8-.5z"/><path d="M12 6v13.5"/><path d="M10 10.5l3 1.8-3 1.8z" fill="{c}"/></g>')


def share(c):
    return (f'<g {stroke(c)}><circle cx="18" cy="5.5" r="2.5"/><circle cx="6" cy="12" r="2.5"/>'
            f'<circle cx="18" cy="18.5" r="2.5"/><path d="M8.2 10.8l7.6-4.1M8.2 13.2l7.6 4.1"/></g>')


def star(c, filled=False):
    pts = []
    for i in range(10):
        r = 9 if i % 2 == 0 else 4
        a = -math.pi / 2 + i * math.pi / 5
        pts.append(f"{12 + r * math.cos(a):.2f},{12.5 + r * math.sin(a):.2f}")
    attributes = stroke(c).replace('fill="none"', f'fill="{c if filled else "none"}"')
    return f'<polygon points="{" ".join(pts)}" {attributes}/>'


def envelope(c):
    return (f'<g {stroke(c)}><rect x="3" y="5.5" width="18" height="13" rx="2.5"/>'
            f'<path d="M3.8 7l8.2 6 8.2-6"/></g>')


def question(c):
    return (f'<g {stroke(c)}><circle cx="12" cy="12" r="9"/><path d="M9.3 9.4a2.8 2.8 0 0 1 5.4 1'
            f'c0 1.9-2.7 2.3-2.7 4"/></g><circle cx="12" cy="17.3" r="1.1" fill="{c}"/>')


def shield(c):
    return (f'<g {stroke(c)}><path d="M12 3l7.5 3v5.5c0 4.6-3.2 8.2-7.5 9.5-4.3-1.3-7.5-4.9-7.5-9.5V6z"/>'
            f'<path d="M8.8 12.2l2.3 2.3 4.3-4.6"/></g>')


def document(c):
    return (f'<g {stroke(c)}><path d="M6 3h8l4 4v14H6z"/><path d="M14 3v4h4"/>'
            f'<path d="M9 11h6M9 14.5h6M9 18h4"/></g>')


def camera(c):
    return (f'<g {stroke(c)}><rect x="3.5" y="3.5" width="17" height="17" rx="5"/>'
            f'<circle cx="12" cy="12" r="4"/></g><circle cx="17" cy="7" r="1.1" fill="{c}"/>')


def grid(c):
    cells = "".join(f'<rect x="{x}" y="{y}" width="7" height="7" rx="2"/>' for x in (3.5, 13.5) for y in (3.5, 13.5))
    return f"<g {stroke(c)}>{cells}</g>"


def icon(name, body, size=24):
    svg(name, size, f'<g transform="scale({size / 24})">{body}</g>')


# ---- settings (white lines on the dark list)
LIGHT = "#F2F2F5"
icon("st_tutorial", book(LIGHT))
icon("st_shareApp", share(LIGHT))
icon("st_rateUS", star(LIGHT))
icon("st_contact", envelope(LIGHT))
icon("st_faq", question(LIGHT))
icon("st_privacy", shield(LIGHT))
icon("st_terms", document(LIGHT))
svg("st_arrow", 14, f'<path d="M5 2.5l5 4.5-5 4.5" {stroke("#8E8E93", 2)}/>')
svg("st_close", 40, '<circle cx="20" cy="20" r="16" fill="#2C2C2F"/>'
    f'<path d="M14.5 14.5l11 11M25.5 14.5l-11 11" {stroke(LIGHT, 2.4)}/>')


# ---- side menu (a coloured disc behind a white glyph, in the 47-point square the buttons lay
# out; the buttons set their titles right against that square, so the disc keeps a 5-point
# margin inside it, as the More Apps tiles do)
DISC = '<circle cx="23.5" cy="23.5" r="18.5" fill="{}"/>'
DISC_GLYPH = '<g transform="translate(12.4 12.4) scale(0.925)">{}</g>'


def disc(name, colour, glyph):
    svg(name, 47, DISC.format(colour) + DISC_GLYPH.format(glyph("#FFFFFF")))


disc("ALL_tutorial", "#F2994A", book)
disc("ALL_rate", "#F2C94C", lambda c: star(c, True))
disc("ALL_contact", "#56CCF2", envelope)
svg("ALL_insta", 47, '<defs><linearGradient id="g" x1="0" y1="1" x2="1" y2="0">'
    '<stop offset="0" stop-color="#F9A03F"/><stop offset="0.5" stop-color="#E1306C"/>'
    '<stop offset="1" stop-color="#833AB4"/></linearGradient></defs>'
    + DISC.format("url(#g)") + DISC_GLYPH.format(camera("#FFFFFF")))
svg("ALL_cross", 44, '<circle cx="22" cy="22" r="22" fill="#FFFFFF"/>'
    f'<path d="M16 16l12 12M28 16l-12 12" {stroke("#383838", 2.4)}/>')

# ---- the home screen's side-menu button
svg("home_side_menu", 28, '<g fill="#333340">'
    + "".join(f'<circle cx="{x}" cy="{y}" r="3.2"/>' for x in (7, 14, 21) for y in (7, 14, 21)) + "</g>")

# ---- drawer (grey, as its titles)
GREY = "#7D7D7D"
icon("more_apps", grid(GREY), 28)
icon("rate", star(GREY), 28)
icon("contact", envelope(GREY), 28)
icon("drawer_instagram", camera(GREY), 40)

# ---- the app's picture: a grey photo whose subject keeps its colour, as the app does
svg("launch-img", 240, """<defs>
  <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#3A3A40"/><stop offset="1" stop-color="#9A9AA2"/>
  </linearGradient>
  <radialGradient id="sun" cx="0.5" cy="0.5" r="0.5">
    <stop offset="0" stop-color="#FFD36E"/><stop offset="1" stop-color="#FF5E62"/>
  </radialGradient>
  <clipPath id="round"><rect width="240" height="240" rx="52"/></clipPath>
</defs>
<g clip-path="url(#round)">
  <rect width="240" height="240" fill="url(#sky)"/>
  <path d="M0 170 L60 120 L110 160 L170 100 L240 150 V240 H0 Z" fill="#5C5C63"/>
  <path d="M0 200 L80 160 L150 195 L240 170 V240 H0 Z" fill="#45454B"/>
  <circle cx="120" cy="92" r="46" fill="url(#sun)"/>
  <path d="M120 62 C108 74 104 92 120 122 C136 92 132 74 120 62 Z" fill="#FFFFFF" opacity="0.35"/>
</g>""")

print("drew the menu artwork into", HERE)
