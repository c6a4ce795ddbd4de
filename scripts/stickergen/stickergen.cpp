// stickergen — draws the sticker packs with Cairo.
//
// Usage: stickergen BIRTHDAY_FOLDER CONTENT_ARTWORKS_FOLDER
// Writes the packaged "Birthday" pack (0.png … 23.png, in colour) into BIRTHDAY_FOLDER, and
// the bundled catalogue's packs into CONTENT_ARTWORKS_FOLDER/<pack>/: "Party" (12, colour),
// "Doodles" (16 white silhouettes the editor recolours) and "Travel" (10, colour), each with
// thumb.png and preview/<n>.png for the catalogue; and beside it, in catalogue/, the bundled
// catalogue's other thumbnails, its promotion card and the downloaded mark. Stickers are
// 300 x 300 pixels with a transparent background. The drawing is deterministic: the same program gives the
// same files.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Sets both the default sticker size in pixels and the space the painters draw in. The painters
// use literal coordinates from 0 to 300, so a larger kSide alone would leave their pictures in the
// top left part of a bigger image.
constexpr int kSide = 300;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

// Painters index this table modulo 8, so it must keep eight entries. Reordering it recolours the
// stickers.
const Rgb kPalette[] = {{0.96, 0.26, 0.21}, {1.00, 0.60, 0.00}, {1.00, 0.84, 0.00}, {0.30, 0.69, 0.31},
                        {0.01, 0.66, 0.96}, {0.40, 0.23, 0.72}, {0.91, 0.12, 0.39}, {0.00, 0.59, 0.53}};

// Paints the current path and then outlines it. The fill keeps the path so that the stroke can use
// it, and the stroke clears it, so the next shape starts from an empty path. The line width
// follows the transform in force at the stroke, which is why callers that squash a shape restore
// the matrix before calling this.
void fill(cairo_t* cr, Rgb c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_fill_preserve(cr);
    // The stroke is centred on the edge. Its inner half darkens the fill to a deeper shade of the
    // same colour, and its outer half lies on whatever is behind the shape.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
}

// Draws an ellipse r wide and 1.2 r high from its centre, with a wavy string 90 units long below
// it. With cy = 110 and r = 80 the balloon ends at 206 and the string at 296, just inside the
// canvas.
void balloon(cairo_t* cr, Rgb c, double cx, double cy, double r) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1, 1.2);
    cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
    // Restoring brings back the matrix but not the path, which Cairo does not keep in the saved
    // state. The ellipse stays as built, and its outline gets an even width instead of one
    // stretched by 1.2.
    cairo_restore(cr);
    fill(cr, c);
    cairo_move_to(cr, cx, cy + r * 1.2);
    cairo_curve_to(cr, cx - 15, cy + r * 1.2 + 30, cx + 15, cy + r * 1.2 + 60, cx, cy + r * 1.2 + 90);
    cairo_set_source_rgba(cr, 0.2, 0.2, 0.2, 1);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

void cake(cairo_t* cr, Rgb c, int candles) {
    cairo_rectangle(cr, 50, 150, 200, 110);
    fill(cr, c);
    // The white band reuses the top 30 units of the body, so it has to be painted after it.
    cairo_rectangle(cr, 50, 150, 200, 30);
    fill(cr, {1, 1, 1});
    for (int i = 0; i < candles; ++i) {
        // Centres the row on x = 150 with 40 units between candles. Three candles stand at 110,
        // 150 and 190, and four at 90, 130, 170 and 210.
        double x = 150 + (i - (candles - 1) / 2.0) * 40;
        cairo_rectangle(cr, x - 8, 90, 16, 60);
        fill(cr, kPalette[(i + 4) % 8]);
        cairo_move_to(cr, x, 55);
        cairo_curve_to(cr, x + 14, 75, x + 8, 88, x, 88);
        cairo_curve_to(cr, x - 8, 88, x - 14, 75, x, 55);
        fill(cr, {1.0, 0.75, 0.1});
    }
}

// Walks ten corners, 36 degrees apart, that alternate between the full radius and 0.45 of it. The
// walk starts at -90 degrees, which points up because y grows downwards.
void star(cairo_t* cr, Rgb c, double cx, double cy, double r) {
    for (int i = 0; i < 10; ++i) {
        double a = -kPi / 2 + i * kPi / 5;
        double rr = (i % 2) ? r * 0.45 : r;
        if (i == 0)
            cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else
            cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    fill(cr, c);
}

// The two curves mirror each other about x = 150 and meet at the notch (150, 110), so a change to
// a control point on one side needs its twin on the other: 20 goes with 280, and 60 with 240.
void heart(cairo_t* cr, Rgb c) {
    cairo_move_to(cr, 150, 250);
    cairo_curve_to(cr, 20, 160, 60, 50, 150, 110);
    cairo_curve_to(cr, 240, 50, 280, 160, 150, 250);
    cairo_close_path(cr);
    fill(cr, c);
}

// Painted from back to front: body, lid, the ribbon across both, then the two loops on top. Each
// fill covers part of the outline below it.
void gift(cairo_t* cr, Rgb box, Rgb ribbon) {
    cairo_rectangle(cr, 60, 120, 180, 150);
    fill(cr, box);
    cairo_rectangle(cr, 50, 95, 200, 40);
    fill(cr, box);
    cairo_rectangle(cr, 135, 95, 30, 175);
    fill(cr, ribbon);
    cairo_arc(cr, 120, 80, 22, 0, 2 * kPi);
    fill(cr, ribbon);
    cairo_arc(cr, 180, 80, 22, 0, 2 * kPi);
    fill(cr, ribbon);
}

void hat(cairo_t* cr, Rgb c) {
    cairo_move_to(cr, 150, 30);
    cairo_line_to(cr, 240, 260);
    cairo_line_to(cr, 60, 260);
    cairo_close_path(cr);
    fill(cr, c);
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, 120 + i * 30, 200 - i * 50, 10, 0, 2 * kPi);
        fill(cr, {1, 1, 1});
    }
    cairo_arc(cr, 150, 30, 18, 0, 2 * kPi);
    fill(cr, {1, 0.84, 0});
}

// Scatters 26 small rotated bars. The positions come from a generator seeded only by the argument,
// not from the library's random functions, so the same seed gives the same picture on every run.
void confetti(cairo_t* cr, int seed) {
    unsigned s = 2166136261u ^ unsigned(seed);
    auto next = [&s] {
        // Unsigned arithmetic wraps on overflow by definition, and the sequence relies on that. A
        // signed type would make it undefined.
        s = s * 1664525u + 1013904223u;
        // Drops the low 8 bits, the weakest ones in this kind of generator, and divides the
        // remaining 24 by 2^24. The result is at least 0 and below 1.
        return (s >> 8) / double(1u << 24);
    };
    for (int i = 0; i < 26; ++i) {
        // Separate declarators are evaluated from left to right, so x, y and the angle take their
        // numbers in a fixed order. As arguments of a single call the order would be up to the
        // compiler. Centres fall between 30 and 270, which keeps the 24 x 10 bars on the canvas.
        double x = 30 + next() * 240, y = 30 + next() * 240, a = next() * kPi;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, a);
        cairo_rectangle(cr, -12, -5, 24, 10);
        cairo_restore(cr);
        fill(cr, kPalette[i % 8]);
    }
}

// Fills plain white shapes without the outline that fill() adds, so the result has no darker edge.
// Shapes that are not closed explicitly are still filled whole, because cairo_fill closes open
// subpaths itself. Each case fills its own path and leaves none behind for the caller.
void silhouette(cairo_t* cr, int kind) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    switch (kind) {
    case 0:
        cairo_save(cr);
        cairo_translate(cr, 150, 130);
        cairo_scale(cr, 1, 1.2);
        cairo_arc(cr, 0, 0, 90, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_fill(cr);
        cairo_move_to(cr, 140, 238);
        cairo_line_to(cr, 160, 238);
        cairo_line_to(cr, 150, 290);
        cairo_fill(cr);
        break;
    case 1:
        cairo_move_to(cr, 150, 260);
        cairo_curve_to(cr, 10, 160, 60, 40, 150, 100);
        cairo_curve_to(cr, 240, 40, 290, 160, 150, 260);
        cairo_fill(cr);
        break;
    case 2:
        for (int i = 0; i < 10; ++i) {
            double a = -kPi / 2 + i * kPi / 5, rr = (i % 2) ? 55 : 130;
            if (i == 0)
                cairo_move_to(cr, 150 + rr * std::cos(a), 155 + rr * std::sin(a));
            else
                cairo_line_to(cr, 150 + rr * std::cos(a), 155 + rr * std::sin(a));
        }
        cairo_fill(cr);
        break;
    case 3:
        cairo_rectangle(cr, 50, 150, 200, 110);
        cairo_fill(cr);
        for (int i = 0; i < 3; ++i) {
            cairo_rectangle(cr, 102 + i * 40, 90, 16, 60);
            cairo_fill(cr);
        }
        break;
    case 4:
        cairo_move_to(cr, 150, 30);
        cairo_line_to(cr, 240, 260);
        cairo_line_to(cr, 60, 260);
        cairo_fill(cr);
        break;
    default:
        cairo_rectangle(cr, 60, 120, 180, 150);
        cairo_fill(cr);
        cairo_arc(cr, 115, 85, 28, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_arc(cr, 185, 85, 28, 0, 2 * kPi);
        cairo_fill(cr);
        break;
    }
}

// Centres the text on x = 150 with its baseline at y. Only the width is limited; the caller has to
// choose a size and baseline that fit vertically. The shapes depend on the installed font, so
// another font behind this name changes the output.
void lettering(cairo_t* cr, const char* text, Rgb c, double size, double y) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    // Text wider than 270 is shrunk in proportion, leaving about 15 units on each side. A width of
    // 360 at size 90 gives size 67.5. The extents are measured again because the centring below
    // needs the new width and bearing.
    if (e.width > 270) {
        cairo_set_font_size(cr, size * 270 / e.width);
        cairo_text_extents(cr, text, &e);
    }
    // The ink starts x_bearing to the right of the pen position, so subtracting it centres the
    // visible letters and not their advance box.
    cairo_move_to(cr, 150 - e.width / 2 - e.x_bearing, y);
    // A text path, unlike cairo_show_text, can be both filled and stroked, so the letters get an
    // outline that follows them exactly.
    cairo_text_path(cr, text);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

void banner(cairo_t* cr, Rgb c, const char* text) {
    cairo_move_to(cr, 10, 110);
    cairo_line_to(cr, 290, 110);
    cairo_line_to(cr, 265, 150);
    cairo_line_to(cr, 290, 190);
    cairo_line_to(cr, 10, 190);
    cairo_line_to(cr, 35, 150);
    cairo_close_path(cr);
    fill(cr, c);
    lettering(cr, text, {1, 1, 1}, 44, 168);
}

// Picks a motif for n from 0 to 23: six motifs in rotation for 0 to 17 and words from 18 on. The
// word table has six entries, so n must not go above 23. The second colour is three palette places
// after the first and so differs from it.
void drawBirthday(cairo_t* cr, int n) {
    const Rgb a = kPalette[n % 8], b = kPalette[(n + 3) % 8];
    if (n >= 18) {
        static const char* const words[] = {"HAPPY", "BIRTHDAY", "PARTY!", "YAY!", "WISHES", "CHEERS"};
        if (n % 2 == 0) {
            banner(cr, a, words[n - 18]);
        } else {
            // The stars go down first so that the lettering stays readable where they overlap.
            star(cr, b, 60, 80, 40);
            star(cr, kPalette[(n + 5) % 8], 240, 230, 35);
            lettering(cr, words[n - 18], a, 64, 170);
        }
        return;
    }
    switch (n % 6) {
    case 0:
        balloon(cr, a, 150, 110, 80);
        break;
    case 1:
        // Numbers 1, 7 and 13 arrive here and get 2, 4 and 2 candles; the two cakes with equal
        // candles differ in colour.
        cake(cr, a, 1 + n % 4);
        break;
    case 2:
        star(cr, a, 150, 155, 130);
        break;
    case 3:
        heart(cr, a);
        break;
    case 4:
        gift(cr, a, b);
        break;
    default:
        // Of the numbers that reach this case, 5 and 17 leave 5 when divided by 12 and become
        // hats, while 11 becomes confetti.
        if (n % 12 == 5)
            hat(cr, a);
        else
            confetti(cr, n);
        break;
    }
    // Only 12 gets through, since 18 has already returned above. Its two smaller balloons are
    // painted over the large one and set this sticker apart from 0 and 6, which show a single
    // balloon.
    if (n >= 12 && n % 6 == 0) {
        balloon(cr, b, 90, 100, 50);
        balloon(cr, kPalette[(n + 5) % 8], 210, 100, 50);
    }
}

// Strokes a wave of six equal pieces. Each moves 45 units to the right and returns to the same
// height, so the line runs from x = 20 to 290 and its round ends reach 14 and 296. The round cap
// stays set on the context for later strokes.
void streamer(cairo_t* cr, Rgb c, double y0) {
    cairo_move_to(cr, 20, y0);
    for (int i = 0; i < 6; ++i)
        cairo_rel_curve_to(cr, 15, -30, 30, 30, 45, 0);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_set_line_width(cr, 12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void glasses(cairo_t* cr, Rgb c) {
    for (double x : {95.0, 205.0}) {
        star(cr, c, x, 150, 62);
    }
    cairo_move_to(cr, 140, 150);
    cairo_line_to(cr, 160, 150);
    cairo_set_line_width(cr, 10);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_stroke(cr);
}

void discoBall(cairo_t* cr) {
    cairo_arc(cr, 150, 160, 110, 0, 2 * kPi);
    fill(cr, {0.75, 0.78, 0.82});
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_set_line_width(cr, 3);
    for (int i = -4; i <= 4; ++i) {
        cairo_move_to(cr, 150 + i * 24, 55);
        cairo_line_to(cr, 150 + i * 24, 265);
        cairo_move_to(cr, 42, 160 + i * 24);
        cairo_line_to(cr, 258, 160 + i * 24);
    }
    cairo_save(cr);
    cairo_arc(cr, 150, 160, 110, 0, 2 * kPi);
    cairo_clip(cr);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    // The cord stops at y = 50, the top of the ball (160 - 110).
    cairo_move_to(cr, 150, 10);
    cairo_line_to(cr, 150, 50);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_stroke(cr);
}

void drink(cairo_t* cr, Rgb c) {
    cairo_move_to(cr, 70, 60);
    cairo_line_to(cr, 230, 60);
    cairo_line_to(cr, 160, 160);
    cairo_line_to(cr, 140, 160);
    cairo_close_path(cr);
    fill(cr, c);
    cairo_rectangle(cr, 143, 160, 14, 90);
    fill(cr, {0.9, 0.9, 0.95});
    cairo_rectangle(cr, 100, 250, 100, 14);
    fill(cr, {0.9, 0.9, 0.95});
    cairo_arc(cr, 205, 60, 22, 0, 2 * kPi);
    fill(cr, {0.3, 0.75, 0.3});
}

// Draws sticker n of 0 to 11; the default case is number 11. Multiplying by 3 spreads neighbouring
// stickers over the palette, and the second colour lies two places after the first.
void drawParty(cairo_t* cr, int n) {
    const Rgb a = kPalette[(n * 3) % 8], b = kPalette[(n * 3 + 2) % 8];
    switch (n) {
    case 0:
        hat(cr, a);
        break;
    case 1:
        // The seed is a constant apart from the Birthday numbers, so this scatter does not repeat
        // the one in that pack.
        confetti(cr, 101);
        break;
    case 2:
        streamer(cr, a, 110);
        streamer(cr, b, 190);
        break;
    case 3:
        glasses(cr, a);
        break;
    case 4:
        discoBall(cr);
        break;
    case 5:
        drink(cr, a);
        break;
    case 6:
        balloon(cr, a, 100, 100, 55);
        balloon(cr, b, 200, 100, 55);
        // Painted last so that it hangs in front of the other two. Its top is at 70 - 55 * 1.2 =
        // 4, still on the canvas.
        balloon(cr, kPalette[5], 150, 70, 55);
        break;
    case 7:
        lettering(cr, "PARTY", a, 90, 180);
        break;
    case 8:
        banner(cr, b, "LET'S DANCE");
        break;
    case 9:
        star(cr, a, 110, 120, 80);
        star(cr, b, 200, 200, 70);
        break;
    case 10:
        gift(cr, a, b);
        break;
    default:
        lettering(cr, "WOO!", b, 100, 190);
        break;
    }
}

// The doodle outlines, filled white: the editor shows the chosen colour through them.
void doodle(cairo_t* cr, int n) {
    // Cases made of several pieces fill all but the last one themselves and leave that one to the
    // shared fill after the switch. Cases that have already filled everything return instead. A
    // new case must follow one of the two ways.
    cairo_set_source_rgb(cr, 1, 1, 1);
    switch (n) {
    case 0:
        silhouette(cr, 1);
        return; // heart
    case 1:
        silhouette(cr, 2);
        return; // star
    case 2:     // cloud
        for (auto [x, y, r] : {std::tuple{100.0, 170.0, 55.0}, {160.0, 140.0, 70.0}, {215.0, 175.0, 50.0}})
            cairo_arc(cr, x, y, r, 0, 2 * kPi), cairo_fill(cr);
        // Gives the cloud a flat base. The rectangle spans the centres of the outer circles, 100
        // to 215, and ends at 225, where both circles have their lowest point (170 + 55 and 175 +
        // 50).
        cairo_rectangle(cr, 100, 170, 115, 55);
        break;
    case 3: // moon
        cairo_arc(cr, 150, 150, 120, 0, 2 * kPi);
        cairo_arc_negative(cr, 200, 120, 100, 2 * kPi, 0);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        break;
    case 4: // sun
        cairo_arc(cr, 150, 150, 65, 0, 2 * kPi);
        cairo_fill(cr);
        // Twelve rays, 30 degrees apart, start at radius 80 and leave a gap of 15 around the disc
        // of radius 65. They are gathered in one path for the final fill.
        for (int i = 0; i < 12; ++i) {
            const double a = i * kPi / 6;
            cairo_move_to(cr, 150 + 80 * std::cos(a - 0.12), 150 + 80 * std::sin(a - 0.12));
            cairo_line_to(cr, 150 + 135 * std::cos(a), 150 + 135 * std::sin(a));
            cairo_line_to(cr, 150 + 80 * std::cos(a + 0.12), 150 + 80 * std::sin(a + 0.12));
            cairo_close_path(cr);
        }
        break;
    case 5: // flower
        for (int i = 0; i < 6; ++i) {
            const double a = i * kPi / 3;
            // Each petal is filled alone, since a second arc on the same path would be joined to
            // the first by a line. The petals come no nearer than 18 to the middle (70 - 52), and
            // the disc of radius 50 covers that hole.
            cairo_arc(cr, 150 + 70 * std::cos(a), 150 + 70 * std::sin(a), 52, 0, 2 * kPi);
            cairo_fill(cr);
        }
        cairo_arc(cr, 150, 150, 50, 0, 2 * kPi);
        break;
    case 6: // leaf
        cairo_move_to(cr, 40, 260);
        cairo_curve_to(cr, 40, 100, 150, 30, 270, 30);
        cairo_curve_to(cr, 270, 160, 180, 260, 40, 260);
        break;
    case 7: // lightning
        cairo_move_to(cr, 180, 10);
        cairo_line_to(cr, 70, 170);
        cairo_line_to(cr, 140, 170);
        cairo_line_to(cr, 110, 290);
        cairo_line_to(cr, 230, 120);
        cairo_line_to(cr, 160, 120);
        cairo_close_path(cr);
        break;
    case 8: // drop
        cairo_move_to(cr, 150, 20);
        cairo_curve_to(cr, 220, 120, 250, 160, 250, 190);
        // Angles grow clockwise on screen, so 0 to pi runs along the bottom, from (250, 190),
        // where the first curve ended, to (50, 190), where the next one starts.
        cairo_arc(cr, 150, 190, 100, 0, kPi);
        cairo_curve_to(cr, 50, 160, 80, 120, 150, 20);
        break;
    case 9: // crown
        cairo_move_to(cr, 30, 240);
        cairo_line_to(cr, 30, 90);
        cairo_line_to(cr, 95, 160);
        cairo_line_to(cr, 150, 60);
        cairo_line_to(cr, 205, 160);
        cairo_line_to(cr, 270, 90);
        cairo_line_to(cr, 270, 240);
        cairo_close_path(cr);
        break;
    case 10: // music note
        cairo_arc(cr, 100, 230, 45, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_rectangle(cr, 130, 40, 22, 195);
        cairo_fill(cr);
        cairo_move_to(cr, 130, 40);
        cairo_curve_to(cr, 200, 60, 240, 90, 230, 160);
        cairo_curve_to(cr, 210, 110, 180, 100, 150, 100);
        break;
    case 11: // smile
        cairo_arc(cr, 150, 150, 130, 0, 2 * kPi);
        cairo_arc_negative(cr, 105, 115, 20, 2 * kPi, 0);
        // Without a new subpath, the next arc would be joined to the end of the previous one by a
        // straight line that changes the filled area.
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, 195, 115, 20, 2 * kPi, 0);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 150, 165, 70, 0.15 * kPi, 0.85 * kPi);
        cairo_arc_negative(cr, 150, 165, 50, 0.85 * kPi, 0.15 * kPi);
        cairo_close_path(cr);
        // Even-odd turns the eyes and mouth into transparent holes in the face. The mouth runs in
        // the same direction as the outer circle, so the default winding rule would count it twice
        // and fill it.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        break;
    case 12: // arrow
        cairo_move_to(cr, 20, 120);
        cairo_line_to(cr, 180, 120);
        cairo_line_to(cr, 180, 60);
        cairo_line_to(cr, 285, 150);
        cairo_line_to(cr, 180, 240);
        cairo_line_to(cr, 180, 180);
        cairo_line_to(cr, 20, 180);
        cairo_close_path(cr);
        break;
    case 13: // butterfly
        for (double side : {-1.0, 1.0}) {
            cairo_save(cr);
            cairo_translate(cr, 150 + side * 65, 110);
            cairo_scale(cr, 1, 1.2);
            cairo_arc(cr, 0, 0, 65, 0, 2 * kPi);
            cairo_restore(cr);
            cairo_fill(cr);
            cairo_arc(cr, 150 + side * 55, 215, 45, 0, 2 * kPi);
            cairo_fill(cr);
        }
        // The upper wings reach exactly to x = 150 from either side (85 + 65 and 215 - 65). The
        // body, 20 units wide, covers the seam and joins all four wings.
        cairo_rectangle(cr, 140, 60, 20, 200);
        break;
    case 14: // paw
        cairo_save(cr);
        cairo_translate(cr, 150, 200);
        cairo_scale(cr, 1.25, 1);
        cairo_arc(cr, 0, 0, 65, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_fill(cr);
        for (auto [x, y] : {std::pair{65.0, 120.0}, {120.0, 75.0}, {180.0, 75.0}, {235.0, 120.0}})
            cairo_arc(cr, x, y, 32, 0, 2 * kPi), cairo_fill(cr);
        // The pad and toes are already filled and the fill rule was not touched, so there is
        // nothing left for the code after the switch.
        return;
    default: // sparkle
        cairo_move_to(cr, 150, 10);
        cairo_curve_to(cr, 165, 120, 180, 135, 290, 150);
        cairo_curve_to(cr, 180, 165, 165, 180, 150, 290);
        cairo_curve_to(cr, 135, 180, 120, 165, 10, 150);
        cairo_curve_to(cr, 120, 135, 135, 120, 150, 10);
        break;
    }
    cairo_fill(cr);
    // The fill rule outlives the fill, so it is put back for whatever is drawn next on this
    // context.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// Built lying flat around (0, 0), then turned 30 degrees and moved to the middle. A negative angle
// turns anticlockwise on screen, so the nose points up and to the right. Turning and moving do not
// distort the outline, so fill() can be called inside the transform.
void plane(cairo_t* cr, Rgb c) {
    cairo_save(cr);
    cairo_translate(cr, 150, 150);
    cairo_rotate(cr, -kPi / 6);
    cairo_move_to(cr, -130, -12);
    cairo_line_to(cr, 110, -12);
    cairo_curve_to(cr, 140, -12, 140, 12, 110, 12);
    cairo_line_to(cr, -130, 12);
    cairo_close_path(cr);
    fill(cr, c);
    cairo_move_to(cr, -10, -10);
    cairo_line_to(cr, -60, -110);
    cairo_line_to(cr, -30, -110);
    cairo_line_to(cr, 40, -10);
    cairo_close_path(cr);
    // Starts a second subpath in the same path, so one call fills and outlines both wings. They
    // begin inside the fuselage, at 10 of its half width of 12, and leave no gap.
    cairo_move_to(cr, -10, 10);
    cairo_line_to(cr, -60, 110);
    cairo_line_to(cr, -30, 110);
    cairo_line_to(cr, 40, 10);
    cairo_close_path(cr);
    fill(cr, c);
    cairo_restore(cr);
}

// Draws sticker n of 0 to 9; the default case is number 9. The two colours stay three palette
// places apart and never coincide.
void drawTravel(cairo_t* cr, int n) {
    const Rgb a = kPalette[(n * 5 + 4) % 8], b = kPalette[(n * 5 + 1) % 8];
    switch (n) {
    case 0:
        plane(cr, a);
        break;
    case 1: // suitcase
        cairo_rectangle(cr, 40, 90, 220, 170);
        fill(cr, a);
        // The handle is stroked but not filled, so the background shows through it. Its lower edge
        // lies on the top of the case at y = 90.
        cairo_rectangle(cr, 115, 50, 70, 40);
        cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
        cairo_set_line_width(cr, 12);
        cairo_stroke(cr);
        cairo_rectangle(cr, 40, 160, 220, 18);
        fill(cr, b);
        break;
    case 2: // palm tree
        cairo_move_to(cr, 140, 280);
        cairo_curve_to(cr, 150, 200, 150, 150, 165, 110);
        cairo_line_to(cr, 185, 115);
        cairo_curve_to(cr, 170, 160, 170, 210, 175, 280);
        cairo_close_path(cr);
        fill(cr, {0.55, 0.35, 0.17});
        for (int i = 0; i < 5; ++i) {
            // Fans five fronds over the upper half circle from -180 to 0 degrees in steps of 45;
            // the third points straight up. The extra 30 and 40 added to y below pull the outer
            // ends down so that the fronds droop.
            const double ang = -kPi + i * kPi / 4;
            cairo_move_to(cr, 175, 110);
            cairo_curve_to(cr, 175 + 60 * std::cos(ang - 0.3), 110 + 60 * std::sin(ang - 0.3),
                           175 + 110 * std::cos(ang), 110 + 110 * std::sin(ang) + 30,
                           175 + 120 * std::cos(ang), 110 + 120 * std::sin(ang) + 40);
            cairo_curve_to(cr, 175 + 80 * std::cos(ang), 110 + 80 * std::sin(ang) + 10, 175, 120, 175, 110);
            fill(cr, {0.2, 0.65, 0.3});
        }
        break;
    case 3: // compass
        cairo_arc(cr, 150, 150, 125, 0, 2 * kPi);
        fill(cr, {0.95, 0.93, 0.85});
        cairo_move_to(cr, 150, 40);
        cairo_line_to(cr, 175, 150);
        cairo_line_to(cr, 125, 150);
        cairo_close_path(cr);
        fill(cr, a);
        cairo_move_to(cr, 150, 260);
        cairo_line_to(cr, 175, 150);
        cairo_line_to(cr, 125, 150);
        cairo_close_path(cr);
        fill(cr, {0.3, 0.3, 0.35});
        break;
    case 4: // camera
        cairo_rectangle(cr, 30, 90, 240, 160);
        fill(cr, {0.25, 0.27, 0.3});
        cairo_rectangle(cr, 100, 60, 100, 30);
        fill(cr, {0.25, 0.27, 0.3});
        cairo_arc(cr, 150, 170, 55, 0, 2 * kPi);
        fill(cr, a);
        cairo_arc(cr, 150, 170, 28, 0, 2 * kPi);
        fill(cr, {0.1, 0.1, 0.12});
        break;
    case 5: // map pin
        cairo_move_to(cr, 150, 285);
        cairo_curve_to(cr, 90, 200, 50, 160, 50, 115);
        // The sweep from pi to 2 pi passes over the top, from (50, 115) to (250, 115), and so
        // joins the ends of the two side curves.
        cairo_arc(cr, 150, 115, 100, kPi, 2 * kPi);
        cairo_curve_to(cr, 250, 160, 210, 200, 150, 285);
        fill(cr, a);
        cairo_arc(cr, 150, 115, 38, 0, 2 * kPi);
        fill(cr, {1, 1, 1});
        break;
    case 6: // mountains and sun
        cairo_arc(cr, 210, 90, 45, 0, 2 * kPi);
        fill(cr, {1.0, 0.8, 0.1});
        cairo_move_to(cr, 10, 260);
        cairo_line_to(cr, 110, 90);
        cairo_line_to(cr, 180, 200);
        cairo_line_to(cr, 220, 150);
        cairo_line_to(cr, 290, 260);
        cairo_close_path(cr);
        fill(cr, b);
        break;
    case 7: // ship
        cairo_move_to(cr, 20, 190);
        cairo_line_to(cr, 280, 190);
        cairo_line_to(cr, 240, 260);
        cairo_line_to(cr, 60, 260);
        cairo_close_path(cr);
        fill(cr, a);
        cairo_rectangle(cr, 90, 120, 120, 70);
        fill(cr, {1, 1, 1});
        cairo_rectangle(cr, 170, 70, 30, 50);
        fill(cr, b);
        break;
    case 8: // globe
        cairo_arc(cr, 150, 150, 125, 0, 2 * kPi);
        fill(cr, {0.2, 0.55, 0.9});
        cairo_move_to(cr, 90, 70);
        cairo_curve_to(cr, 150, 60, 170, 130, 120, 160);
        cairo_curve_to(cr, 90, 180, 70, 120, 90, 70);
        fill(cr, {0.3, 0.75, 0.35});
        cairo_move_to(cr, 190, 170);
        cairo_curve_to(cr, 250, 170, 240, 240, 200, 250);
        cairo_curve_to(cr, 170, 240, 170, 190, 190, 170);
        fill(cr, {0.3, 0.75, 0.35});
        break;
    default:
        lettering(cr, "TRAVEL", a, 80, 175);
        break;
    }
}

using Painter = std::function<void(cairo_t*, int)>;

// Renders one picture and writes it as a PNG. The folder must exist already. A new ARGB32 surface
// starts fully transparent, so whatever the painter leaves alone stays clear. If the surface
// cannot be created, Cairo returns one in an error state, and the write then reports the failure.
bool writeSticker(const std::filesystem::path& file, const Painter& paint, int n, int side = kSide) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    // Lets painters keep their 300-unit coordinates at other sizes. A side of 150 gives a factor
    // of 0.5.
    cairo_scale(cr, double(side) / kSide, double(side) / kSide);
    paint(cr, n);
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) std::fprintf(stderr, "stickergen: cannot write %s\n", file.c_str());
    return ok;
}

// A catalogue thumbnail: three of the pack's pictures on a tinted card.
bool writeThumb(const std::filesystem::path& file, const Painter& paint, Rgb tint, int first, bool white) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, tint.r, tint.g, tint.b);
    cairo_paint(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        // The pictures start at x = 10, 105 and 200. Each is 96 wide (300 * 0.32), so the last
        // ends at 296, and the middle one sits 40 lower.
        cairo_translate(cr, 10 + i * 95, 80 + (i % 2) * 40);
        cairo_scale(cr, 0.32, 0.32);
        if (white) {
            // Draws the picture off to the side and uses only its opacity as a stencil for white,
            // so it appears in flat white on the tint whatever colours the painter chose. The
            // popped group belongs to this code and has to be destroyed after use.
            cairo_push_group(cr);
            paint(cr, first + i);
            cairo_pattern_t* mask = cairo_pop_group(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_mask(cr, mask);
            cairo_pattern_destroy(mask);
        } else {
            paint(cr, first + i);
        }
        // Also undoes state a painter leaves behind, such as a round line cap, before the next
        // picture is drawn.
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// A catalogue card: a two-colour gradient with a motif, as a pack's thumbnail shows it.
bool writeCard(const std::filesystem::path& file, int width, int height, Rgb from, Rgb to,
               const std::function<void(cairo_t*)>& motif) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, width, height);
    cairo_pattern_add_color_stop_rgb(g, 0, from.r, from.g, from.b);
    cairo_pattern_add_color_stop_rgb(g, 1, to.r, to.g, to.b);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    // The context holds its own reference to the gradient, so this one can be released at once.
    cairo_pattern_destroy(g);
    // Comes after the gradient, which is laid out in pixels. The motif draws in 300 x 300 units
    // and is stretched on a card that is not square: at 700 x 400 a circle of radius 45 becomes an
    // ellipse reaching 105 sideways and 60 up and down.
    cairo_scale(cr, width / 300.0, height / 300.0);
    motif(cr);
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// Centres a short sample by its ink, as lettering() does, but with a fixed size and no shrinking,
// so longer text could run off the card. At 90 percent opacity a little of the gradient shows
// through.
void sampleText(cairo_t* cr, const char* text, const char* family, cairo_font_slant_t slant) {
    cairo_select_font_face(cr, family, slant, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 110);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    cairo_move_to(cr, 150 - e.width / 2 - e.x_bearing, 150);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_show_text(cr, text);
}

void leaves(cairo_t* cr, Rgb c) {
    for (int i = 0; i < 5; ++i) {
        cairo_save(cr);
        cairo_translate(cr, 60 + i * 50, 90 + (i % 2) * 50);
        cairo_rotate(cr, i * 0.7);
        cairo_scale(cr, 0.3, 0.3);
        // Transforms act on points in the reverse of the order written: the leaf is first centred
        // on the origin, then shrunk, turned and placed. Without this step each leaf would swing
        // around its far corner and miss its place.
        cairo_translate(cr, -150, -150);
        cairo_move_to(cr, 40, 260);
        cairo_curve_to(cr, 40, 100, 150, 30, 270, 30);
        cairo_curve_to(cr, 270, 160, 180, 260, 40, 260);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, 0.9);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

// The bundled catalogue's thumbnails for font, filter and layout packs and its promotion
// card, and the packaged pictures the catalogue screen names.
bool writeCatalogue(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    // The card writer does not create folders, so they have to exist first. This also creates the
    // root, where two pictures are written directly.
    for (const char* d : {"fonts/thumbs", "filters/thumbs", "creativelayout/thumbs", "promotions"})
        fs::create_directories(root / d);
    bool ok = true;
    // Unlike &&, the &= operator still runs the call after an earlier failure. Every picture is
    // attempted, and a single failure is enough to make the result false.
    ok &= writeCard(root / "fonts/thumbs/handwritten.png", 300, 300, {0.91, 0.12, 0.39}, {1.0, 0.6, 0.0},
                    [](cairo_t* cr) { sampleText(cr, "Aa", "DejaVu Serif", CAIRO_FONT_SLANT_ITALIC); });
    ok &= writeCard(root / "shopStaticThumb_retro_signs.png", 300, 300, {0.15, 0.1, 0.35}, {0.4, 0.23, 0.72},
                    [](cairo_t* cr) { sampleText(cr, "Rs", "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL); });
    ok &= writeCard(root / "filters/thumbs/autumn.png", 300, 300, {0.8, 0.35, 0.05}, {0.95, 0.75, 0.2},
                    [](cairo_t* cr) {
                        leaves(cr, {0.6, 0.15, 0.05});
                    });
    ok &= writeCard(root / "filters/thumbs/film-noir.png", 300, 300, {0.05, 0.05, 0.05}, {0.6, 0.6, 0.6},
                    [](cairo_t* cr) {
                        cairo_arc(cr, 150, 130, 60, 0, 2 * kPi);
                        cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
                        cairo_fill(cr);
                    });
    ok &= writeCard(root / "creativelayout/thumbs/hearts.png", 300, 300, {0.96, 0.4, 0.55}, {0.7, 0.1, 0.4},
                    [](cairo_t* cr) {
                        for (int i = 0; i < 3; ++i) {
                            cairo_save(cr);
                            cairo_translate(cr, 20 + i * 85, 40 + (i % 2) * 40);
                            cairo_scale(cr, 0.35, 0.35);
                            // The outline is drawn inside the scaling, so it shrinks with the
                            // heart to 5 * 0.35 = 1.75 units.
                            heart(cr, {1, 1, 1});
                            cairo_restore(cr);
                        }
                    });
    ok &= writeCard(root / "promotions/summer-layouts.jpg", 700, 400, {0.0, 0.59, 0.53}, {1.0, 0.84, 0.0},
                    [](cairo_t* cr) {
                        cairo_arc(cr, 240, 200, 45, 0, 2 * kPi);
                        cairo_set_source_rgba(cr, 1, 1, 0.8, 0.9);
                        cairo_fill(cr);
                    });
    // The downloaded mark: a white tick on a green disc.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 72, 72);
    cairo_t* cr = cairo_create(surface);
    // Works directly in pixels on the 72 x 72 surface. The radius of 34 leaves 2 pixels around the
    // disc for its smoothed edge, and the corners stay transparent.
    cairo_arc(cr, 36, 36, 34, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 0.2, 0.75, 0.35);
    cairo_fill(cr);
    cairo_move_to(cr, 20, 37);
    cairo_line_to(cr, 31, 48);
    cairo_line_to(cr, 53, 25);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_destroy(cr);
    // The joined path is a temporary that lives until the end of the full expression, so its
    // c_str() is valid throughout the call.
    ok &= cairo_surface_write_to_png(surface, (root / "downloaded.png").c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace

// Returns 2 for wrong usage, 1 when a picture cannot be written and 0 on success. The packs stop
// at the first failure and leave the files written so far in place.
int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 3) {
        std::fprintf(stderr, "usage: stickergen BIRTHDAY_FOLDER CONTENT_ARTWORKS_FOLDER\n");
        return 2;
    }
    const fs::path birthday = argv[1], content = argv[2];
    fs::create_directories(birthday);
    // The count has to match what drawBirthday can draw, since its word table ends at 23.
    for (int n = 0; n < 24; ++n)
        if (!writeSticker(birthday / (std::to_string(n) + ".png"), drawBirthday, n)) return 1;
    // Describes a pack for the loop below. The count must match the numbers its painter handles.
    // Each preview shows three pictures after the first three, so 3 + 3 * previews must not exceed
    // the count: Party uses 9 of its 12.
    struct Pack {
        const char* name;
        int count;
        Painter paint;
        Rgb tint;
        int previews;
        bool white;
    };
    const Pack packs[] = {{"Party", 12, drawParty, {0.40, 0.23, 0.72}, 2, false},
                          {"Doodles", 16, doodle, {0.00, 0.59, 0.53}, 2, true},
                          {"Travel", 10, drawTravel, {0.01, 0.53, 0.86}, 1, false}};
    for (const auto& pack : packs) {
        const fs::path folder = content / pack.name;
        // Creates the pack's own folder on the way, which the stickers and the thumbnail need.
        fs::create_directories(folder / "preview");
        for (int n = 0; n < pack.count; ++n)
            if (!writeSticker(folder / (std::to_string(n) + ".png"), pack.paint, n)) return 1;
        if (!writeThumb(folder / "thumb.png", pack.paint, pack.tint, 0, pack.white)) return 1;
        // The thumbnail shows pictures 0 to 2, so preview 0 goes on with 3 to 5 and preview 1 with
        // 6 to 8.
        for (int n = 0; n < pack.previews; ++n)
            if (!writeThumb(folder / "preview" / (std::to_string(n) + ".png"), pack.paint, pack.tint,
                            3 + 3 * n, pack.white))
                return 1;
    }
    // The catalogue goes next to the content folder: out/artworks leads to out/catalogue. This
    // relies on the argument having no trailing slash, because the parent of out/artworks/ is
    // out/artworks itself.
    return writeCatalogue(content.parent_path() / "catalogue") ? 0 : 1;
}
