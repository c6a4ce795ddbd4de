// Draws the server features' artwork into this folder (@3x PNGs): the before/after badges,
// the divider handle, the AI-art tile and placeholder, the generate button (coloured and
// grey) and the prompt's clear button. Run ./draw_artwork.sh after changing it.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Pixels per drawing unit: the 99-unit badge becomes 297 pixels wide, which is what the @3x suffix
// added in `save` promises.
constexpr double kScale = 3;

// A drawing surface and its context, made together and released together by `save`. There is no
// destructor, so each canvas has to be saved exactly once, and nothing may be drawn on it
// afterwards.
struct Canvas {
    cairo_surface_t* surface;
    cairo_t* cr;
    Canvas(double w, double h) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w * kScale), int(h * kScale));
        cr = cairo_create(surface);
        // From here on every coordinate, line width and font size is in units, so the drawing
        // functions never multiply by `kScale` themselves.
        cairo_scale(cr, kScale, kScale);
    }
    void save(const std::string& folder, const std::string& name) {
        cairo_surface_write_to_png(surface, (folder + "/" + name + "@3x.png").c_str());
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

// Adds the outline to the path without painting it; the caller fills or strokes. The radius must
// not exceed half the shorter side, or the corner arcs would overlap: the badge's 30-high chip
// takes 15, which gives half-circle ends.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Without a fresh sub-path cairo would draw a line from the last point to the first arc.
    cairo_new_sub_path(cr);
    // Cairo's y axis points down, so growing angles run clockwise: this is the top right corner,
    // and each later arc is joined to the one before by a straight edge.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void centredText(cairo_t* cr, const char* text, double cx, double cy, double size) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    // The bearings lead from the text origin to the ink box, so subtracting them centres the ink
    // itself. With a width of 40, a bearing of 1 and cx 49.5, the origin is 28.5 and the ink spans
    // 29.5 to 69.5.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, text);
}

// A 99 × 53 badge: a dark rounded chip with the word, in the panel's top corner.
void badge(const std::string& folder, const char* name, const char* word, double r, double g, double b) {
    Canvas c(99, 53);
    roundedRect(c.cr, 10, 10, 79, 30, 15);
    cairo_set_source_rgba(c.cr, 0, 0, 0, 0.55);
    // Keeps the path, which the outline below strokes again.
    cairo_fill_preserve(c.cr);
    cairo_set_source_rgb(c.cr, r, g, b);
    cairo_set_line_width(c.cr, 1.5);
    cairo_stroke(c.cr);
    cairo_set_source_rgb(c.cr, 1, 1, 1);
    // The chip's own centre, not the canvas's: 10 + 79 / 2 = 49.5 and 10 + 30 / 2 = 25.
    centredText(c.cr, word, 49.5, 25, 13);
    c.save(folder, name);
}

void slider(const std::string& folder) {
    Canvas c(44, 44);
    cairo_arc(c.cr, 22, 22, 17, 0, 2 * M_PI);
    cairo_set_source_rgb(c.cr, 1, 1, 1);
    cairo_fill_preserve(c.cr);
    cairo_set_source_rgba(c.cr, 0, 0, 0, 0.25);
    cairo_set_line_width(c.cr, 1);
    cairo_stroke(c.cr);
    // Two arrows: the divider moves sideways.
    cairo_set_source_rgb(c.cr, 0.2, 0.2, 0.25);
    // The sign mirrors one triangle about x = 22: the tips land at 11 and 33, the bases at 18 and
    // 26.
    for (int side : {-1, 1}) {
        cairo_move_to(c.cr, 22 + side * 4, 16);
        cairo_line_to(c.cr, 22 + side * 11, 22);
        cairo_line_to(c.cr, 22 + side * 4, 28);
        cairo_close_path(c.cr);
        cairo_fill(c.cr);
    }
    c.save(folder, "slider");
}

// The AI-art tile (the quick tools' 195 × 279 shape): a painted sky with a sparkle.
void aiArtIcon(const std::string& folder) {
    Canvas c(195, 279);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 195, 279);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.43, 0.22, 1.0);
    cairo_pattern_add_color_stop_rgb(sky, 0.55, 0.93, 0.36, 0.62);
    cairo_pattern_add_color_stop_rgb(sky, 1, 1.0, 0.72, 0.35);
    cairo_rectangle(c.cr, 0, 0, 195, 279);
    cairo_set_source(c.cr, sky);
    cairo_fill(c.cr);
    // The context holds its own reference to its source, so ours can be dropped.
    cairo_pattern_destroy(sky);
    // Hills.
    cairo_move_to(c.cr, 0, 210);
    cairo_curve_to(c.cr, 50, 170, 110, 240, 195, 190);
    cairo_line_to(c.cr, 195, 279);
    cairo_line_to(c.cr, 0, 279);
    cairo_close_path(c.cr);
    cairo_set_source_rgba(c.cr, 0.16, 0.1, 0.35, 0.85);
    cairo_fill(c.cr);
    // A four-pointed sparkle.
    auto sparkle = [&](double x, double y, double s) {
        // Both control points of each curve share one spot near the centre, which pulls the sides
        // inwards and leaves four sharp points. For s = 42 that spot lies 6.3 units from the
        // centre on each axis.
        cairo_move_to(c.cr, x, y - s);
        cairo_curve_to(c.cr, x + s * 0.15, y - s * 0.15, x + s * 0.15, y - s * 0.15, x + s, y);
        cairo_curve_to(c.cr, x + s * 0.15, y + s * 0.15, x + s * 0.15, y + s * 0.15, x, y + s);
        cairo_curve_to(c.cr, x - s * 0.15, y + s * 0.15, x - s * 0.15, y + s * 0.15, x - s, y);
        cairo_curve_to(c.cr, x - s * 0.15, y - s * 0.15, x - s * 0.15, y - s * 0.15, x, y - s);
        cairo_close_path(c.cr);
        cairo_set_source_rgb(c.cr, 1, 1, 1);
        cairo_fill(c.cr);
    };
    sparkle(97, 105, 42);
    sparkle(150, 55, 16);
    sparkle(48, 60, 11);
    c.save(folder, "aiArtIcon");
}

// Both looks share size, shape and text position, so swapping one image for the other moves
// nothing.
void generateButton(const std::string& folder, const char* name, bool active) {
    Canvas c(327, 52);
    roundedRect(c.cr, 0, 0, 327, 52, 26);
    if (active) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 327, 0);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.43, 0.22, 1.0);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.93, 0.36, 0.62);
        cairo_set_source(c.cr, p);
        cairo_fill(c.cr);
        cairo_pattern_destroy(p);
        // Each branch ends by setting the colour that `centredText` then draws with.
        cairo_set_source_rgb(c.cr, 1, 1, 1);
    } else {
        cairo_set_source_rgb(c.cr, 0.3, 0.3, 0.33);
        cairo_fill(c.cr);
        cairo_set_source_rgb(c.cr, 0.62, 0.62, 0.66);
    }
    centredText(c.cr, "Generate", 163.5, 26, 18);
    c.save(folder, name);
}

void clearButton(const std::string& folder) {
    Canvas c(22, 22);
    cairo_arc(c.cr, 11, 11, 10, 0, 2 * M_PI);
    cairo_set_source_rgb(c.cr, 0.43, 0.22, 1.0);
    cairo_fill(c.cr);
    cairo_set_source_rgb(c.cr, 1, 1, 1);
    cairo_set_line_width(c.cr, 2);
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(c.cr, 7, 7);
    cairo_line_to(c.cr, 15, 15);
    // Starts a second sub-path, so one stroke paints both bars of the cross.
    cairo_move_to(c.cr, 15, 7);
    cairo_line_to(c.cr, 7, 15);
    cairo_stroke(c.cr);
    c.save(folder, "clearBtn");
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    badge(folder, "beforeLabel", "Before", 0.7, 0.7, 0.75);
    badge(folder, "afterLabel", "After", 0.93, 0.36, 0.62);
    slider(folder);
    aiArtIcon(folder);
    generateButton(folder, "regenerateBtn", true);
    generateButton(folder, "regenerateBtnBW", false);
    clearButton(folder);
    std::printf("artwork written to %s\n", folder.c_str());
    return 0;
}
