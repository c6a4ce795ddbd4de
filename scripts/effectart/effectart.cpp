// effectart — the effect editors' icons, tab images, ray-count images and swatch marks,
// drawn with Cairo at 3x their point size into resources/effects/editors/<name>@3x.png.
//
//   effectart <output folder>
//
// Everything is drawn from code below: the same program gives the same pictures.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// Pixels per point. The drawing code works in points and leaves this factor to the context's
// transform, so a 28 pt icon comes out 84 pixels wide. The "@3x" in the file name is written out
// separately in writeIcon and has to change together with this value.
constexpr double kScale = 3.0;
constexpr double kPi = 3.14159265358979323846;

struct Ink {
    double r, g, b, a;
};
const Ink kWhite{1, 1, 1, 1};
const Ink kDim{0.62, 0.62, 0.66, 1};

void setInk(cairo_t* cr, Ink ink) {
    cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, ink.a);
}

// Hue (turns) at full saturation and brightness.
Ink hueInk(double h) {
    // Only the fraction of h counts, so hues wrap and f runs from 0 up to 6. Each channel is a
    // clamped ramp around its own part of the wheel: h = 1/6 gives f = 1, so red is 1, green is 1
    // and blue is -1 clamped to 0, which is yellow.
    const double f = 6.0 * (h - std::floor(h));
    auto c = [](double v) { return v < 0 ? 0.0 : (v > 1 ? 1.0 : v); };
    return {c(std::abs(f - 3) - 1), c(2 - std::abs(f - 2)), c(2 - std::abs(f - 4)), 1};
}

// Makes a square transparent image, lets paint draw on it in point units, and saves it as a PNG.
// The paint callback gets the side length in points, not pixels. Returns false, after a message on
// stderr, when the write fails.
bool writeIcon(const std::string& dir, const std::string& name, double points,
               const std::function<void(cairo_t*, double)>& paint) {
    const int px = int(std::lround(points * kScale));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, kScale, kScale);
    // Round caps and joins are set here once, so the painters choose only colour and line width.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    paint(cr, points);
    cairo_destroy(cr);
    const std::string path = dir + "/" + name + "@3x.png";
    // Cairo returns error objects instead of null, so a surface that could not be created also
    // ends up here as a failed status.
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    if (!ok) std::fprintf(stderr, "effectart: cannot write %s\n", path.c_str());
    return ok;
}

// Only adds the outline to the path; the caller strokes, fills or clips it. The arcs run clockwise
// from the top right corner, Cairo joins them with the straight sides, and closing the path draws
// the top edge. r must not exceed half the shorter side.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Without a new sub-path, an existing current point would be joined to the first arc by a
    // stray line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// ---- tool icons (28 pt, white line art)

void paintBack(cairo_t* cr, double) {
    setInk(cr, kWhite);
    cairo_set_line_width(cr, 2.4);
    cairo_move_to(cr, 17, 6);
    cairo_line_to(cr, 9, 14);
    cairo_line_to(cr, 17, 22);
    cairo_stroke(cr);
}

void paintSave(cairo_t* cr, double) {
    setInk(cr, kWhite);
    cairo_set_line_width(cr, 2.2);
    cairo_move_to(cr, 14, 4);
    cairo_line_to(cr, 14, 17);
    cairo_move_to(cr, 8.5, 11.5);
    cairo_line_to(cr, 14, 17);
    cairo_line_to(cr, 19.5, 11.5);
    cairo_move_to(cr, 5, 18);
    cairo_line_to(cr, 5, 23);
    cairo_line_to(cr, 23, 23);
    cairo_line_to(cr, 23, 18);
    cairo_stroke(cr);
}

void paintShare(cairo_t* cr, double) {
    setInk(cr, kWhite);
    cairo_set_line_width(cr, 2.2);
    cairo_move_to(cr, 14, 17);
    cairo_line_to(cr, 14, 4);
    cairo_move_to(cr, 9, 9);
    cairo_line_to(cr, 14, 4);
    cairo_line_to(cr, 19, 9);
    cairo_move_to(cr, 10, 12);
    cairo_line_to(cr, 6, 12);
    cairo_line_to(cr, 6, 24);
    cairo_line_to(cr, 22, 24);
    cairo_line_to(cr, 22, 12);
    cairo_line_to(cr, 18, 12);
    cairo_stroke(cr);
}

void paintPhoto(cairo_t* cr, double) {
    setInk(cr, kWhite);
    cairo_set_line_width(cr, 2.0);
    roundedRect(cr, 4, 6, 20, 16, 3);
    cairo_stroke(cr);
    cairo_move_to(cr, 6, 20);
    cairo_line_to(cr, 12, 13);
    cairo_line_to(cr, 16, 17);
    cairo_line_to(cr, 18.5, 14.5);
    cairo_line_to(cr, 22, 19);
    cairo_stroke(cr);
    cairo_arc(cr, 18.5, 10.5, 1.8, 0, 2 * kPi);
    cairo_fill(cr);
}

void paintCompare(cairo_t* cr, double) {
    setInk(cr, kWhite);
    cairo_set_line_width(cr, 2.0);
    roundedRect(cr, 4, 5, 20, 18, 3);
    cairo_stroke(cr);
    // The left half filled: before, the right half open: after.
    cairo_save(cr);
    // The clip makes the plain rectangle below follow the frame's rounded left corners. It is 10
    // wide, half of the frame's 20.
    roundedRect(cr, 4, 5, 20, 18, 3);
    cairo_clip(cr);
    cairo_rectangle(cr, 4, 5, 10, 18);
    cairo_fill(cr);
    // Drops the clip before the divider is drawn, since that line runs from 2.5 to 25.5 and would
    // be cut off at the frame's 5 and 23.
    cairo_restore(cr);
    cairo_move_to(cr, 14, 2.5);
    cairo_line_to(cr, 14, 25.5);
    cairo_stroke(cr);
}

void paintMask(cairo_t* cr, double) {
    setInk(cr, kWhite);
    cairo_set_line_width(cr, 2.0);
    // A head-and-shoulders silhouette inside a dashed frame.
    double dash[] = {2.5, 2.5};
    // The round caps add 1 to both ends of a dash, so the 2.5 gaps show as only about 0.5.
    cairo_set_dash(cr, dash, 2, 0);
    roundedRect(cr, 3.5, 3.5, 21, 21, 4);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_arc(cr, 14, 11, 4, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_move_to(cr, 6.5, 22);
    cairo_curve_to(cr, 7, 16.5, 21, 16.5, 21.5, 22);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// ---- split-colour tabs (28 pt), grey or white

void paintSpread(cairo_t* cr, Ink ink) {
    setInk(cr, ink);
    cairo_set_line_width(cr, 2.0);
    cairo_arc(cr, 14, 14, 3, 0, 2 * kPi);
    cairo_fill(cr);
    for (int i = 0; i < 4; ++i) {
        // The four arrows point along the diagonals, starting at 45 degrees.
        const double a = kPi / 4 + i * kPi / 2;
        const double c = std::cos(a), s = std::sin(a);
        cairo_move_to(cr, 14 + 6 * c, 14 + 6 * s);
        cairo_line_to(cr, 14 + 11 * c, 14 + 11 * s);
        // The barbs are 3 long and lie 45 degrees either side of the shaft, with 1.414 standing
        // for the square root of 2. For i = 0, c equals s, so one barb goes straight up from the
        // tip and the other straight left.
        cairo_move_to(cr, 14 + 11 * c - 3 * (c - s) / 1.414, 14 + 11 * s - 3 * (s + c) / 1.414);
        cairo_line_to(cr, 14 + 11 * c, 14 + 11 * s);
        cairo_line_to(cr, 14 + 11 * c - 3 * (c + s) / 1.414, 14 + 11 * s - 3 * (s - c) / 1.414);
    }
    cairo_stroke(cr);
}

void paintAngle(cairo_t* cr, Ink ink) {
    setInk(cr, ink);
    cairo_set_line_width(cr, 2.0);
    cairo_move_to(cr, 24, 22);
    cairo_line_to(cr, 5, 22);
    cairo_line_to(cr, 19, 6);
    cairo_stroke(cr);
    // The arc is centred on the corner where the arms meet. Negative angles point up because y
    // grows downwards, and -0.85 matches the sloping arm, atan(16/14), so moving that arm's end
    // means changing this too.
    cairo_arc(cr, 5, 22, 9, -0.85, 0);
    cairo_stroke(cr);
}

void paintColour(cairo_t* cr, Ink ink) {
    // Six segments of the colour wheel, drawn grey when the tab is not selected.
    const bool lit = ink.r > 0.9;
    for (int i = 0; i < 6; ++i) {
        // The greys cycle through 0.45, 0.50 and 0.55, so neighbouring segments differ, including
        // the last and the first.
        Ink seg = lit ? hueInk(i / 6.0) : Ink{0.45 + 0.05 * (i % 3), 0.45 + 0.05 * (i % 3), 0.5, 1};
        setInk(cr, seg);
        cairo_move_to(cr, 14, 14);
        cairo_arc(cr, 14, 14, 10, i * kPi / 3 - kPi / 2, (i + 1) * kPi / 3 - kPi / 2);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    setInk(cr, {0.07, 0.07, 0.08, 1});
    cairo_arc(cr, 14, 14, 4, 0, 2 * kPi);
    cairo_fill(cr);
}

void paintRaysTab(cairo_t* cr, Ink ink) {
    setInk(cr, ink);
    cairo_set_line_width(cr, 2.0);
    for (int i = 0; i < 5; ++i) {
        const double a = -kPi / 2 + i * 2 * kPi / 5;
        cairo_move_to(cr, 14 + 3.5 * std::cos(a), 14 + 3.5 * std::sin(a));
        cairo_line_to(cr, 14 + 11 * std::cos(a), 14 + 11 * std::sin(a));
    }
    // Stroking empties the path, so the hub's arc is not joined to the last ray.
    cairo_stroke(cr);
    cairo_arc(cr, 14, 14, 2, 0, 2 * kPi);
    cairo_fill(cr);
}

// ---- ray-count images (60 pt): n coloured rays from a white centre

void paintRays(cairo_t* cr, double side, int n) {
    setInk(cr, {0.16, 0.16, 0.18, 1});
    cairo_rectangle(cr, 0, 0, side, side);
    cairo_fill(cr);
    const double c = side / 2;
    for (int i = 0; i < n; ++i) {
        // Rays start at the top and go clockwise, with hues spread evenly. For n = 3 they are red
        // at the top, green at lower right and blue at lower left.
        const double a = -kPi / 2 + i * 2 * kPi / n;
        Ink ink = hueInk(double(i) / n);
        // A tapering wedge per ray.
        cairo_move_to(cr, c + 6 * std::cos(a - 0.2), c + 6 * std::sin(a - 0.2));
        // The half-angle shrinks from 0.2 to 0.16, yet the ray still widens outwards, from about
        // 2.4 across at radius 6 to about 7.6 at radius 24. These radii are fixed and do not
        // follow side.
        cairo_line_to(cr, c + 24 * std::cos(a - 0.16), c + 24 * std::sin(a - 0.16));
        cairo_arc(cr, c, c, 24, a - 0.16, a + 0.16);
        cairo_line_to(cr, c + 6 * std::cos(a + 0.2), c + 6 * std::sin(a + 0.2));
        cairo_close_path(cr);
        setInk(cr, ink);
        cairo_fill(cr);
    }
    setInk(cr, kWhite);
    // At 5.5 the disc stops just short of the rays' inner edges, leaving a thin dark ring.
    cairo_arc(cr, c, c, 5.5, 0, 2 * kPi);
    cairo_fill(cr);
}

// ---- pop swatch marks

void paintPopNone(cairo_t* cr, double side) {
    // The 1.5 inset holds half the line width, 1, plus a 0.5 margin, so the ring is not cut at the
    // image edge.
    const double c = side / 2, r = side / 2 - 1.5;
    setInk(cr, kWhite);
    cairo_set_line_width(cr, 2.0);
    cairo_arc(cr, c, c, r, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_move_to(cr, c + r * std::cos(-3 * kPi / 4), c + r * std::sin(-3 * kPi / 4));
    cairo_line_to(cr, c + r * std::cos(kPi / 4), c + r * std::sin(kPi / 4));
    cairo_stroke(cr);
}

void paintPopSelected(cairo_t* cr, double side) {
    const double c = side / 2;
    setInk(cr, kWhite);
    cairo_arc(cr, c, c, side / 2 - 0.5, 0, 2 * kPi);
    cairo_fill(cr);
    setInk(cr, {0.07, 0.07, 0.08, 1});
    // The tick's width and points are fractions of side, so it scales with the image; at 14 pt the
    // line is 1.96 wide.
    cairo_set_line_width(cr, side * 0.14);
    cairo_move_to(cr, side * 0.28, side * 0.52);
    cairo_line_to(cr, side * 0.44, side * 0.68);
    cairo_line_to(cr, side * 0.73, side * 0.36);
    cairo_stroke(cr);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: effectart <output folder>\n");
        return 2;
    }
    // The folder must already exist, as nothing here creates it.
    const std::string dir = argv[1];
    bool ok = true;
    // The call on the right of &= runs whatever ok holds, so one failed icon does not stop the
    // rest; it only turns the exit code into 1.
    ok &= writeIcon(dir, "ee_back", 28, paintBack);
    ok &= writeIcon(dir, "ee_save", 28, paintSave);
    ok &= writeIcon(dir, "ee_share", 28, paintShare);
    ok &= writeIcon(dir, "ee_photo", 28, paintPhoto);
    ok &= writeIcon(dir, "ee_compare", 28, paintCompare);
    ok &= writeIcon(dir, "ee_mask", 28, paintMask);
    const std::pair<const char*, void (*)(cairo_t*, Ink)> tabs[] = {{"tab_spread", paintSpread},
                                                                    {"tab_angle", paintAngle},
                                                                    {"tab_color", paintColour},
                                                                    {"tab_rays", paintRaysTab}};
    for (const auto& [name, paint] : tabs) {
        // The tab painters take an ink instead of a side length, so a lambda adapts them to
        // writeIcon and each tab is written twice, dim and white.
        ok &= writeIcon(dir, name, 28, [paint](cairo_t* cr, double) { paint(cr, kDim); });
        ok &= writeIcon(dir, std::string(name) + "_selected", 28,
                        [paint](cairo_t* cr, double) { paint(cr, kWhite); });
    }
    for (int n = 1; n <= 5; ++n)
        ok &= writeIcon(dir, "ray" + std::to_string(n), 60,
                        [n](cairo_t* cr, double side) { paintRays(cr, side, n); });
    ok &= writeIcon(dir, "pop_none", 28, paintPopNone);
    ok &= writeIcon(dir, "pop_selected", 14, paintPopSelected);
    return ok ? 0 : 1;
}
