/*
 * Computes image filters plainly on the CPU, as a reference to hold other renderings against.
 * fromImage turns an image into straight RGBA floats, the filter functions each take such pixels
 * and return new ones, and toImage turns them back into bytes; compare then measures how far two
 * images differ. With `quantize` set a filter rounds its result to 256 levels, as a pass stored in
 * bytes would; without it values are only clamped, for stages chained inside one pass. Test
 * pictures, tone curve tables and an identity lookup image are built here too.
 */
#include "tests/support/FilterReference.h"

#include "platform/graphics/ImageUtils.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace filterref {

namespace {

using platform::graphics::Image;

// The argument order makes NaN come out as 0: std::max(0, NaN) keeps its first argument. Results
// can therefore be used to form a byte or a table index.
float refClamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

// Rounds to the nearest of 256 levels, halves upwards: 0.5 gives 127.5, then 128, then 128/255,
// about 0.502.
float refLevel(float v) {
    return std::round(refClamp01(v) * 255.0f) / 255.0f;
}

// What a pass keeps (rounded levels) or a stage inside a pass (clamped floats).
void refFinish(Pixels& pixels, bool toLevels) {
    if (toLevels) {
        quantize(pixels);
        return;
    }
    for (float& v : pixels.rgba)
        v = refClamp01(v);
}

// Calls f once for each pixel with pointers to four input and four output floats. f has to write
// all four outputs, alpha included, and need not clamp, because refFinish does so for the whole
// picture afterwards.
template <class F> Pixels refPerPixel(const Pixels& in, bool toLevels, F&& f) {
    Pixels out(in.width, in.height);
    for (std::size_t i = 0; i < in.rgba.size(); i += 4)
        f(&in.rgba[i], &out.rgba[i]);
    refFinish(out, toLevels);
    return out;
}

// Rows [0, rows) split over the machine's threads.
template <class F> void refParallelRows(int rows, F&& f) {
    // hardware_concurrency may return 0, and rows may be 0; the outer max still gives one thread,
    // whose loop then simply has no rows.
    const int threads =
        std::max(1, std::min<int>(static_cast<int>(std::thread::hardware_concurrency()), rows));
    std::vector<std::thread> pool;
    // t is captured by value because the loop changes it while the threads are starting. f must
    // not throw, as an exception leaving a thread ends the program.
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            // Rows are dealt out in turn: with 4 threads, thread 1 takes rows 1, 5, 9 and so on.
            // No row goes to two threads, so f needs no lock as long as it writes only to its own
            // row.
            for (int y = t; y < rows; y += threads)
                f(y);
        });
    for (auto& th : pool)
        th.join();
}

float refSmoothstep(double e0, double e1, double x) {
    // Equal or reversed edges give a hard step at e0, which also avoids dividing by zero below.
    if (!(e1 > e0)) return x >= e0 ? 1.0f : 0.0f;
    // For edges 0 and 10 and x 2.5, t is 0.25 and the result is 0.0625 * 2.5 = 0.15625.
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return static_cast<float>(t * t * (3.0 - 2.0 * t));
}

// Bilinear read of a top-down texture at texture coordinates (u, v), edges clamped.
void refBilinear(const Pixels& t, double u, double v, float out[4]) {
    // Texel centres lie at half positions, so u = 0.5 / width gives tx = 0 and reads texel 0
    // unmixed. A smaller u gives x0 = -1, which clamped turns back into column 0.
    const double tx = u * t.width - 0.5, ty = v * t.height - 0.5;
    const int x0 = static_cast<int>(std::floor(tx)), y0 = static_cast<int>(std::floor(ty));
    const double fx = tx - x0, fy = ty - y0;
    const float* a = t.clamped(x0, y0);
    const float* b = t.clamped(x0 + 1, y0);
    const float* c = t.clamped(x0, y0 + 1);
    const float* d = t.clamped(x0 + 1, y0 + 1);
    for (int k = 0; k < 4; ++k)
        out[k] =
            static_cast<float>((a[k] * (1 - fx) + b[k] * fx) * (1 - fy) + (c[k] * (1 - fx) + d[k] * fx) * fy);
}

} // namespace

// Repeats the edge pixels outward. The picture must have at least one row and one column, since
// std::clamp needs its lower bound not to exceed the upper.
const float* Pixels::clamped(int x, int y) const {
    return at(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
}

// Source bytes are in the order blue, green, red, alpha with colours multiplied by alpha; the
// result is red, green, blue, alpha with that multiplication undone.
Pixels fromImage(const ImagePtr& image) {
    auto upright = platform::graphics::ImageUtils::drawUpright(image);
    Pixels out(upright->pixelWidth(), upright->pixelHeight());
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const std::uint8_t* p = upright->pixelAt(x, y);
            float* o = out.at(x, y);
            const float a = p[3] / 255.0f;
            // Fully transparent pixels get factor 0 and so become black instead of dividing by
            // zero. For alpha 128 the factor is 255/128, and a byte of 64 becomes 127.5, rounded
            // to level 128.
            const float un = p[3] ? 255.0f / p[3] : 0.0f;
            // Rounding to a whole level comes before the division by 255, so the filters start
            // from exact levels. The min catches a colour byte larger than its alpha.
            o[0] = std::min(255.0f, std::round(p[2] * un)) / 255.0f;
            o[1] = std::min(255.0f, std::round(p[1] * un)) / 255.0f;
            o[2] = std::min(255.0f, std::round(p[0] * un)) / 255.0f;
            o[3] = a;
        }
    return out;
}

ImagePtr toImage(const Pixels& pixels) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(pixels.width) * pixels.height * 4);
    for (std::size_t i = 0, j = 0; i < pixels.rgba.size(); i += 4, j += 4) {
        const int a = static_cast<int>(std::lround(refClamp01(pixels.rgba[i + 3]) * 255));
        auto channel = [&](float v) {
            const int level = static_cast<int>(std::lround(refClamp01(v) * 255));
            // Multiplies by alpha in whole numbers, with 127 added to round to nearest. Level 128
            // at alpha 128 gives (16384 + 127) / 255 = 64, the byte fromImage would have started
            // from.
            return static_cast<std::uint8_t>((level * a + 127) / 255);
        };
        px[j] = channel(pixels.rgba[i + 2]);
        px[j + 1] = channel(pixels.rgba[i + 1]);
        px[j + 2] = channel(pixels.rgba[i]);
        px[j + 3] = static_cast<std::uint8_t>(a);
    }
    return Image::create(pixels.width, pixels.height, std::move(px));
}

// Alpha is rounded along with the colours. Filters whose bool parameter has this same name hide
// the function, which is why they reach it through refFinish.
void quantize(Pixels& pixels) {
    for (float& v : pixels.rgba)
        v = refLevel(v);
}

// Stacks three bands that strain filters in different ways: gradients, saturated blocks and
// near-black tones. It is opaque and depends only on the size. Width must be at least 2 once
// height reaches 3, because the gradients divide by width - 1.
ImagePtr testPattern(int width, int height) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int r, g, b;
            if (y < height / 3) { // smooth gradients
                r = 255 * x / (width - 1);
                g = 255 * y / (height / 3);
                b = 255 - 255 * x / (width - 1);
            } else if (y < 2 * height / 3) { // saturated blocks with hard edges
                static const int kColours[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                                   {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
                // Blocks are 8 pixels square, and each block row moves on by 3 colours, so red
                // stands above or below yellow. At x 16, y 40 the index is (2 + 15) % 6 = 5,
                // magenta.
                const int* c = kColours[(x / 8 + (y / 8) * 3) % 6];
                r = c[0];
                g = c[1];
                b = c[2];
                // White cells of 4 pixels run in diagonals across the blocks, adding edges that do
                // not line up with the block borders.
                if ((x / 4 + y / 4) % 5 == 0) r = g = b = 255;
            } else { // near-black and dark tones with edges
                // base runs from 0 to 11, so green reaches at most 51 and blue at most 33. Green
                // jumps every 6 columns and blue drops to 0 every fourth row.
                const int base = (x * 7 + y * 3) % 12;
                r = base;
                g = (x / 6) % 2 ? base / 2 : 40 + base;
                b = y % 4 == 0 ? 0 : 3 * base;
                // The last seven columns are pure black, which exercises the zero-luminance branch
                // of highlightShadow.
                if (x > width - 8) r = g = b = 0;
            }
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(b);
            p[1] = static_cast<std::uint8_t>(g);
            p[2] = static_cast<std::uint8_t>(r);
            p[3] = 255;
        }
    return Image::create(width, height, std::move(px));
}

// Draws a smooth scene with a bright spot and fine grain. Each pixel depends only on its position
// and the size, so the result is the same whatever the number of threads. The buffer is handed to
// the image only after refParallelRows has joined them.
ImagePtr photoLike(int width, int height) {
    auto out = Image::allocatePixels(width, height);
    std::uint8_t* px = out.get();
    refParallelRows(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            const double sky = 0.55 + 0.35 * std::sin(u * 3.1 + v * 1.7);
            const double blob = std::exp(-((u - 0.6) * (u - 0.6) + (v - 0.45) * (v - 0.45)) * 18.0);
            // Unsigned arithmetic wraps by definition, so the grain is repeatable. It takes one of
            // nine values, from -4 to +4 levels out of 255, and is shared by the three channels.
            const unsigned hash = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
            const double grain = ((hash >> 8) % 9) / 255.0 - 4.0 / 255.0;
            const double r = std::clamp(0.25 + 0.5 * blob + 0.2 * sky + grain, 0.0, 1.0);
            const double g = std::clamp(0.2 + 0.45 * sky * (1 - v) + 0.2 * blob + grain, 0.0, 1.0);
            const double b = std::clamp(0.15 + 0.6 * sky * (1 - 0.5 * u) + grain, 0.0, 1.0);
            std::uint8_t* p = px + (static_cast<std::size_t>(y) * width + x) * 4;
            p[0] = static_cast<std::uint8_t>(std::lround(b * 255));
            p[1] = static_cast<std::uint8_t>(std::lround(g * 255));
            p[2] = static_cast<std::uint8_t>(std::lround(r * 255));
            p[3] = 255;
        }
    });
    return Image::adopt(width, height, std::move(out));
}

ImagePtr checkerboard(int width, int height, int cell, std::uint8_t dark, std::uint8_t light) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The top-left cell is dark. cell must not be 0, as it divides the coordinates.
            const std::uint8_t v = ((x / cell + y / cell) % 2) ? light : dark;
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return Image::create(width, height, std::move(px));
}

Pixels brightness(const Pixels& in, float value, bool quantize) {
    return refPerPixel(in, quantize, [&](const float* c, float* o) {
        for (int k = 0; k < 3; ++k)
            o[k] = c[k] + value;
        o[3] = c[3];
    });
}

Pixels saturation(const Pixels& in, float value, bool quantize) {
    return refPerPixel(in, quantize, [&](const float* c, float* o) {
        const float l = 0.2125f * c[0] + 0.7154f * c[1] + 0.0721f * c[2];
        // The three weights add up to 1, so a grey keeps its value. A value of 0 leaves only the
        // luminance, 1 changes nothing, and more than 1 pushes channels away from it.
        for (int k = 0; k < 3; ++k)
            o[k] = l + value * (c[k] - l);
        o[3] = c[3];
    });
}

Pixels contrast(const Pixels& in, float value, bool quantize) {
    return refPerPixel(in, quantize, [&](const float* c, float* o) {
        // Middle grey stays where it is: with value 2, 0.6 becomes 0.7 and 0.5 remains 0.5.
        for (int k = 0; k < 3; ++k)
            o[k] = (c[k] - 0.5f) * value + 0.5f;
        o[3] = c[3];
    });
}

Pixels hue(const Pixels& in, float degrees, bool quantize) {
    const double adjust = std::fmod(static_cast<double>(degrees), 360.0) * M_PI / 180.0;
    // Whole turns, such as 360 degrees, reduce to 0 and return the input itself, without rounding
    // even if quantize is set.
    if (adjust == 0.0) return in;
    return refPerPixel(in, quantize, [&](const float* c, float* o) {
        const double y = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
        double i = 0.595716 * c[0] - 0.274453 * c[1] - 0.321263 * c[2];
        double q = 0.211456 * c[0] - 0.522591 * c[1] + 0.31135 * c[2];
        const double chroma = std::sqrt(i * i + q * q);
        const double angle = (chroma > 0 ? std::atan2(q, i) : 0.0) - adjust;
        i = chroma * std::cos(angle);
        q = chroma * std::sin(angle);
        o[0] = static_cast<float>(y + 0.9563 * i + 0.6210 * q);
        o[1] = static_cast<float>(y - 0.2721 * i - 0.6474 * q);
        o[2] = static_cast<float>(y - 1.1070 * i + 1.7046 * q);
        o[3] = c[3];
    });
}

Pixels sharpen(const Pixels& in, float k, bool quantize) {
    if (k == 0.0f) return in;
    Pixels out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            const float* c = in.at(x, y);
            const float *l = in.clamped(x - 1, y), *r = in.clamped(x + 1, y), *t = in.clamped(x, y - 1),
                        *b = in.clamped(x, y + 1);
            float* o = out.at(x, y);
            // The weights add up to 1, so flat areas keep their value. With k = 1, a centre of 0.5
            // among neighbours of 0.4 becomes 2.5 - 1.6 = 0.9. Neighbours are read from the input,
            // never from pixels already sharpened, and at an edge the missing neighbour is the
            // pixel itself.
            for (int ch = 0; ch < 3; ++ch)
                o[ch] = c[ch] * (1 + 4 * k) - k * (l[ch] + r[ch] + t[ch] + b[ch]);
            o[3] = c[3];
        }
    refFinish(out, quantize);
    return out;
}

Pixels whiteBalance(const Pixels& in, float kelvin, float tintSetting, bool quantize) {
    if (kelvin == 5000.0f && tintSetting == 0.0f) return in;
    // Both slopes are 0 at 5000 and so meet there, but the lower one is steeper: 4000 gives -0.4
    // and 6000 gives 0.06. A negative warmth moves the colour away from the blend computed below.
    const double warmth = kelvin < 5000 ? 0.0004 * (kelvin - 5000.0) : 0.00006 * (kelvin - 5000.0);
    const double tint = tintSetting / 100.0;
    static const double kW[3] = {0.93, 0.54, 0.0};
    return refPerPixel(in, quantize, [&](const float* c, float* o) {
        const double y = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
        const double i = 0.596 * c[0] - 0.274 * c[1] - 0.322 * c[2];
        double q = 0.211 * c[0] - 0.523 * c[1] + 0.312 * c[2];
        q = std::clamp(q + tint * 0.05226, -0.5226, 0.5226);
        const double rgb[3] = {y + 0.956 * i + 0.621 * q, y - 0.272 * i - 0.647 * q,
                               y - 1.106 * i + 1.703 * q};
        for (int k = 0; k < 3; ++k) {
            // An overlay blend with kW; both halves give kW[k] at 0.5, so there is no jump. For
            // blue, whose weight is 0, a value of 0.75 gives 1 - 2 * 0.25 = 0.5.
            const double p = rgb[k] < 0.5 ? 2 * rgb[k] * kW[k] : 1 - 2 * (1 - rgb[k]) * (1 - kW[k]);
            o[k] = static_cast<float>(rgb[k] + (p - rgb[k]) * warmth);
        }
        o[3] = c[3];
    });
}

Pixels rgb(const Pixels& in, float red, float green, float blue, bool quantize) {
    return refPerPixel(in, quantize, [&](const float* c, float* o) {
        o[0] = c[0] * red;
        o[1] = c[1] * green;
        o[2] = c[2] * blue;
        o[3] = c[3];
    });
}

Pixels highlightShadow(const Pixels& in, float shadows, float highlights, bool quantize) {
    // The neutral settings return the input untouched. The formulas would give zero corrections as
    // well: the shadow term becomes l - 0.76 l² - l, which is negative and clamps to 0.
    if (shadows == 0.0f && highlights == 1.0f) return in;
    return refPerPixel(in, quantize, [&](const float* c, float* o) {
        const double l = 0.3 * (c[0] + c[1] + c[2]);
        o[3] = c[3];
        // Black has no ratio to scale by, and the division by l at the end would be 0 / 0.
        if (l <= 0) {
            o[0] = o[1] = o[2] = 0;
            return;
        }
        // The shadow term can only brighten and the highlight term only darken, because of their
        // clamp ranges. The max on inv keeps pow from getting a negative base.
        const double sh = std::clamp(
            std::pow(l, 1.0 / (shadows + 1.0)) - 0.76 * std::pow(l, 2.0 / (shadows + 1.0)) - l, 0.0, 1.0);
        const double inv = std::max(1.0 - l, 0.0);
        const double hi = std::clamp(
            1.0 - (std::pow(inv, 1.0 / (2.0 - highlights)) - 0.8 * std::pow(inv, 2.0 / (2.0 - highlights))) -
                l,
            -1.0, 0.0);
        for (int k = 0; k < 3; ++k)
            o[k] = static_cast<float>((l + sh + hi) * c[k] / l);
    });
}

Pixels exposure(const Pixels& in, float value, bool quantize) {
    // Each whole step doubles or halves the light: 1 gives a factor of 2, -1 gives 0.5.
    const float factor = std::pow(2.0f, value);
    return refPerPixel(in, quantize, [&](const float* c, float* o) {
        for (int k = 0; k < 3; ++k)
            o[k] = c[k] * factor;
        o[3] = c[3];
    });
}

Pixels toneCurve(const Pixels& in, const platform::gl::ToneCurve::ChannelTables& tables, bool quantize) {
    return refPerPixel(in, quantize, [&](const float* c, float* o) {
        // Tables are indexed by level first, then by channel. The clamp keeps the index within 0
        // to 255. The output is a table level even when quantize is off.
        for (int k = 0; k < 3; ++k)
            o[k] = tables[static_cast<std::size_t>(std::lround(refClamp01(c[k]) * 255))]
                         [static_cast<std::size_t>(k)] /
                   255.0f;
        o[3] = c[3];
    });
}

namespace {

// The spline's value at x: the second derivatives M of a natural cubic spline solve, for each
// inner point i, h0 M[i-1] + 2 (h0 + h1) M[i] + h1 M[i+1] = 6 (slope right - slope left),
// with M = 0 at both ends. Solved here as a dense system by Gaussian elimination.
double refSplineAt(const CurvePoints& p, double x) {
    const std::size_t n = p.size();
    // Beyond the end points the curve stays flat at their values. These two returns also leave x
    // strictly between the ends, which the segment search below relies on. Points have to be in
    // ascending order of x without duplicates, since the gaps are divided by.
    if (x <= p.front().x) return std::clamp(p.front().y, 0.0, 1.0);
    if (x >= p.back().x) return std::clamp(p.back().y, 0.0, 1.0);
    std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
    a[0][0] = 1;
    a[n - 1][n - 1] = 1;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double h0 = p[i].x - p[i - 1].x, h1 = p[i + 1].x - p[i].x;
        a[i][i - 1] = h0;
        a[i][i] = 2 * (h0 + h1);
        a[i][i + 1] = h1;
        a[i][n] = 6 * ((p[i + 1].y - p[i].y) / h1 - (p[i].y - p[i - 1].y) / h0);
    }
    // Each column is cleared both above and below its pivot, leaving a diagonal matrix, so each M
    // is its row's last entry divided by the diagonal. Taking the largest pivot limits rounding
    // error.
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
        std::swap(a[c], a[pivot]);
        for (std::size_t r = 0; r < n; ++r) {
            if (r == c || a[r][c] == 0) continue;
            const double f = a[r][c] / a[c][c];
            for (std::size_t k = c; k <= n; ++k)
                a[r][k] -= f * a[c][k];
        }
    }
    std::size_t k = 0;
    while (x > p[k + 1].x)
        ++k;
    const double m0 = a[k][n] / a[k][k], m1 = a[k + 1][n] / a[k + 1][k + 1];
    const double h = p[k + 1].x - p[k].x;
    const double left = p[k + 1].x - x, right = x - p[k].x;
    // With only two points both second derivatives are 0 and the cubic terms vanish, leaving a
    // straight line: from (0, 0) to (1, 1), x = 0.25 gives 0.25.
    const double y = (m0 * left * left * left + m1 * right * right * right) / (6 * h) +
                     (p[k].y / h - m0 * h / 6) * left + (p[k + 1].y / h - m1 * h / 6) * right;
    // A spline can overshoot between its points; the clamp keeps the table entries within 0 to
    // 255.
    return std::clamp(y, 0.0, 1.0);
}

std::array<int, 256> refCurveTable(const CurvePoints& points) {
    std::array<int, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<std::size_t>(i)] =
            points.size() < 2 ? i : static_cast<int>(std::lround(refSplineAt(points, i / 255.0) * 255));
    return t;
}

} // namespace

platform::gl::ToneCurve::ChannelTables curveTables(const CurvePoints& composite, const CurvePoints& red,
                                                   const CurvePoints& green, const CurvePoints& blue) {
    const auto all = refCurveTable(composite);
    const std::array<std::array<int, 256>, 3> own = {refCurveTable(red), refCurveTable(green),
                                                     refCurveTable(blue)};
    platform::gl::ToneCurve::ChannelTables out{};
    for (std::size_t i = 0; i < 256; ++i) {
        for (std::size_t k = 0; k < 3; ++k)
            out[i][k] = static_cast<std::uint8_t>(all[static_cast<std::size_t>(own[k][i])]);
        out[i][3] = 255;
    }
    return out;
}

// Looks at the three colour columns only; the fourth is a constant 255 in tables from curveTables.
bool isIdentity(const platform::gl::ToneCurve::ChannelTables& tables) {
    for (std::size_t i = 0; i < 256; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            if (tables[i][k] != i) return false;
    return true;
}

Pixels lookup(const Pixels& in, const Pixels& lut, bool quantize) {
    return refPerPixel(in, quantize, [&](const float* c, float* o) {
        // The 512 by 512 lookup picture holds 64 tiles, 8 to a row, one for each blue step. Red
        // runs across a tile and green down it.
        const double blue = c[2] * 63.0;
        // The half-texel inset puts 0 on the centre of the tile's first texel and 1 on the centre
        // of its last, 63.5 / 512, so the bilinear read does not mix in a neighbouring tile.
        const double inside_r = 0.5 / 512 + (0.125 - 1.0 / 512) * c[0];
        const double inside_g = 0.5 / 512 + (0.125 - 1.0 / 512) * c[1];
        float low[4], high[4];
        auto tile = [&](double q, float out[4]) {
            // Tile 10 lies in row 1, column 2.
            const double row = std::floor(q / 8);
            refBilinear(lut, (q - row * 8) * 0.125 + inside_r, row * 0.125 + inside_g, out);
        };
        tile(std::floor(blue), low);
        tile(std::ceil(blue), high);
        // Mixes the two nearest blue tiles. Blue 0.5 gives 31.5, so tiles 31 and 32 count half
        // each; for a whole number both are the same tile and the fraction is 0.
        const double f = blue - std::floor(blue);
        for (int k = 0; k < 3; ++k)
            o[k] = static_cast<float>(low[k] + (high[k] - low[k]) * f);
        o[3] = c[3];
    });
}

Pixels gaussianBlur(const Pixels& in, double sigma) {
    // Written this way round so that NaN, like zero or a negative sigma, returns the input as it
    // is.
    if (!(sigma > 0)) return in;
    // Three sigmas on each side: sigma 1.5 gives radius 5 and 11 weights. The weights are then
    // divided by their sum, so cutting off the tails does not darken the picture.
    const int r = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> w(static_cast<std::size_t>(2 * r + 1));
    double total = 0;
    for (int i = -r; i <= r; ++i)
        total += w[static_cast<std::size_t>(i + r)] = std::exp(-(i * i) / (2 * sigma * sigma));
    for (double& v : w)
        v /= total;
    // The blur runs across rows into middle, then down columns into out. middle stays unrounded,
    // so rounding happens once, at the end. The second pass reads rows written by other threads,
    // which is sound because the first call joins them before returning.
    Pixels middle(in.width, in.height), out(in.width, in.height);
    refParallelRows(in.height, [&](int y) {
        for (int x = 0; x < in.width; ++x) {
            double s[4] = {0, 0, 0, 0};
            for (int k = -r; k <= r; ++k) {
                const float* p = in.clamped(x + k, y);
                for (int c = 0; c < 4; ++c)
                    s[c] += w[static_cast<std::size_t>(k + r)] * p[c];
            }
            for (int c = 0; c < 4; ++c)
                middle.at(x, y)[c] = static_cast<float>(s[c]);
        }
    });
    refParallelRows(in.height, [&](int y) {
        for (int x = 0; x < in.width; ++x) {
            double s[4] = {0, 0, 0, 0};
            for (int k = -r; k <= r; ++k) {
                const float* p = middle.clamped(x, y + k);
                for (int c = 0; c < 4; ++c)
                    s[c] += w[static_cast<std::size_t>(k + r)] * p[c];
            }
            for (int c = 0; c < 4; ++c)
                out.at(x, y)[c] = static_cast<float>(s[c]);
        }
    });
    quantize(out);
    return out;
}

ImagePtr identityLookupImage() {
    std::vector<std::uint8_t> px(512 * 512 * 4);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * 512 + x) * 4];
            // Follows the tile layout lookup reads. At x 130, y 70 the texel is column 2, row 6 of
            // tile 10, giving red 8, green 24 and blue 40.
            p[2] = static_cast<std::uint8_t>(std::lround((x % 64) * 255.0 / 63));
            p[1] = static_cast<std::uint8_t>(std::lround((y % 64) * 255.0 / 63));
            p[0] = static_cast<std::uint8_t>(std::lround((8 * (y / 64) + x / 64) * 255.0 / 63));
            p[3] = 255;
        }
    return Image::create(512, 512, std::move(px));
}

Pixels vignette(const Pixels& in, const Vignette& v, bool quantize) {
    if (v.inner == 0 && v.outer == 0) return in;
    Pixels out(in.width, in.height);
    // Distances are measured in the units of imageWidth and imageHeight, not in pixels of `in`, so
    // a reduced copy gets the same shape. With imageWidth 1000 and end 0.5 the outer edge lies at
    // 900.
    const double e = v.imageWidth * (v.end * 1.8);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            const double u = (x + 0.5) / in.width, t = (y + 0.5) / in.height;
            const double dx = v.imageWidth * u - v.imageWidth * v.centerX;
            const double dy = v.imageHeight * t - v.imageHeight * v.centerY;
            const float s = refSmoothstep(v.start, e, std::sqrt(dx * dx + dy * dy));
            const float* c = in.at(x, y);
            float* o = out.at(x, y);
            // s runs from 0 near the centre to 1 outside, fading from the inner offset to the
            // outer one. The offsets are added, so negative values darken.
            for (int k = 0; k < 3; ++k)
                o[k] = static_cast<float>((c[k] + v.inner * 0.8) * (1 - s) + (c[k] + v.outer * 0.8) * s);
            o[3] = c[3];
        }
    refFinish(out, quantize);
    return out;
}

// `blurred` must be at least as large as `sharp`, since both are read at the same coordinates
// without clamping.
Pixels selectiveMix(const Pixels& sharp, const Pixels& blurred, const SelectiveBlur& s, bool quantize) {
    Pixels out(sharp.width, sharp.height);
    const double outer = s.imageWidth * s.radius, inner = s.imageWidth * s.blurSize;
    for (int y = 0; y < sharp.height; ++y)
        for (int x = 0; x < sharp.width; ++x) {
            const double u = (x + 0.5) / sharp.width, t = (y + 0.5) / sharp.height;
            const double dx = s.imageWidth * s.pointX - s.imageWidth * u;
            const double dy = s.imageHeight * s.pointY - s.imageHeight * t;
            const double d = std::sqrt(dx * dx + dy * dy);
            const float* a = sharp.at(x, y);
            const float* b = blurred.at(x, y);
            float* o = out.at(x, y);
            // The blur starts with a jump to just above 0.2 outside the inner circle and reaches 1
            // at the outer one: with radii 100 and 200, distance 150 gives 0.6. Testing outer
            // first means the division is reached only when outer is greater than inner.
            double f = d >= outer ? 1.0 : d <= inner ? 0.0 : 0.2 + 0.8 * (d - inner) / (outer - inner);
            for (int k = 0; k < 4; ++k)
                o[k] = static_cast<float>(a[k] * (1 - f) + b[k] * f);
        }
    refFinish(out, quantize);
    return out;
}

double Difference::withinFraction(int levels) const {
    // No pixels count as wholly within the limit. compare also leaves the list empty for a missing
    // image or unequal sizes, so a caller has to check maximum as well.
    if (perPixel.empty()) return 1.0;
    std::size_t n = 0;
    for (int d : perPixel)
        n += d <= levels;
    return static_cast<double>(n) / perPixel.size();
}

Difference compare(const ImagePtr& a, const ImagePtr& b) {
    Difference d;
    if (!a || !b || a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight()) {
        // 256 is more than two bytes can differ by, so it marks images that could not be compared.
        d.maximum = 256;
        d.mean = 256;
        return d;
    }
    const std::size_t n = static_cast<std::size_t>(a->pixelWidth()) * a->pixelHeight();
    d.perPixel.resize(n);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = a->data() + i * 4;
        const std::uint8_t* q = b->data() + i * 4;
        int m = 0;
        // Alpha is left out. A pixel's entry is its worst channel, while the mean runs over all
        // the channel values: differences of 3, 0 and 6 give an entry of 6 and a mean of 3.
        for (int k = 0; k < 3; ++k) {
            const int diff = std::abs(int(p[k]) - int(q[k]));
            sum += diff;
            m = std::max(m, diff);
        }
        d.perPixel[i] = m;
        d.maximum = std::max(d.maximum, m);
    }
    d.mean = sum / (3.0 * n);
    return d;
}

} // namespace filterref
