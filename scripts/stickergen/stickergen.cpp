// stickergen — draws the packaged "Birthday" sticker pack with Cairo.
//
// Usage: stickergen OUTPUT_FOLDER
// Writes 0.png … 23.png (300 x 300 pixels: 100 points at 3x) and pack.plist. Stickers 0-17
// are drawn in colour; 18-23 are white silhouettes the editor can recolour. The drawing is
// deterministic: the same program gives the same files.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kSide = 300;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

const Rgb kPalette[] = {{0.96, 0.26, 0.21}, {1.00, 0.60, 0.00}, {1.00, 0.84, 0.00}, {0.30, 0.69, 0.31},
                        {0.01, 0.66, 0.96}, {0.40, 0.23, 0.72}, {0.91, 0.12, 0.39}, {0.00, 0.59, 0.53}};

void fill(cairo_t* cr, Rgb c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
}

void balloon(cairo_t* cr, Rgb c, double cx, double cy, double r) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1, 1.2);
    cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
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
    cairo_rectangle(cr, 50, 150, 200, 30);
    fill(cr, {1, 1, 1});
    for (int i = 0; i < candles; ++i) {
        double x = 150 + (i - (candles - 1) / 2.0) * 40;
        cairo_rectangle(cr, x - 8, 90, 16, 60);
        fill(cr, kPalette[(i + 4) % 8]);
        cairo_move_to(cr, x, 55);
        cairo_curve_to(cr, x + 14, 75, x + 8, 88, x, 88);
        cairo_curve_to(cr, x - 8, 88, x - 14, 75, x, 55);
        fill(cr, {1.0, 0.75, 0.1});
    }
}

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

void heart(cairo_t* cr, Rgb c) {
    cairo_move_to(cr, 150, 250);
    cairo_curve_to(cr, 20, 160, 60, 50, 150, 110);
    cairo_curve_to(cr, 240, 50, 280, 160, 150, 250);
    cairo_close_path(cr);
    fill(cr, c);
}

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

void confetti(cairo_t* cr, int seed) {
    unsigned s = 2166136261u ^ unsigned(seed);
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / double(1u << 24);
    };
    for (int i = 0; i < 26; ++i) {
        double x = 30 + next() * 240, y = 30 + next() * 240, a = next() * kPi;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, a);
        cairo_rectangle(cr, -12, -5, 24, 10);
        cairo_restore(cr);
        fill(cr, kPalette[i % 8]);
    }
}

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

void draw(cairo_t* cr, int n) {
    if (n >= 18) return silhouette(cr, n - 18);
    const Rgb a = kPalette[n % 8], b = kPalette[(n + 3) % 8];
    switch (n % 6) {
    case 0:
        balloon(cr, a, 150, 110, 80);
        break;
    case 1:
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
        if (n % 12 == 5)
            hat(cr, a);
        else
            confetti(cr, n);
        break;
    }
    if (n >= 12 && n % 6 == 0) {
        balloon(cr, b, 90, 100, 50);
        balloon(cr, kPalette[(n + 5) % 8], 210, 100, 50);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stickergen OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string out = argv[1];
    std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                        "<plist version=\"1.0\">\n<dict>\n\t<key>name</key>\n\t<string>Birthday</string>\n"
                        "\t<key>stickers</key>\n\t<array>\n";
    for (int n = 0; n < 24; ++n) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
        cairo_t* cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
        draw(cr, n);
        cairo_destroy(cr);
        const std::string file = std::to_string(n) + ".png";
        if (cairo_surface_write_to_png(surface, (out + "/" + file).c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "stickergen: cannot write %s\n", file.c_str());
            return 1;
        }
        cairo_surface_destroy(surface);
        plist += "\t\t<dict>\n\t\t\t<key>file</key>\n\t\t\t<string>" + file +
                 "</string>\n\t\t\t<key>colorable</key>\n\t\t\t<" + (n >= 18 ? "true" : "false") +
                 "/>\n\t\t</dict>\n";
    }
    plist += "\t</array>\n</dict>\n</plist>\n";
    FILE* f = std::fopen((out + "/pack.plist").c_str(), "w");
    if (!f) return 1;
    std::fputs(plist.c_str(), f);
    std::fclose(f);
    return 0;
}
