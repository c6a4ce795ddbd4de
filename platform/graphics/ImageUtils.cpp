/*
 * Works on 32-bit BGRA images: resampling, turning upright, cropping, greying and moving between
 * premultiplied and straight alpha. A resize first builds a weight table for each axis, then
 * filters bands of output rows horizontally and vertically in integer arithmetic, and turns the
 * result upright last. The band splitter hands rows to the global pool and works on them itself;
 * both resampling and turning run through it. Input images are read and never written, and the one
 * state shared between calls is the thread limit, an atomic.
 */
#include "platform/graphics/ImageUtils.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Trace.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform::graphics {

namespace {

std::atomic<int> g_maxThreads{0};

// hardware_concurrency may report 0 when the count is unknown, so at least one core is assumed. A
// limit above the core count is cut to it: 16 on an 8-core machine gives 8.
int threadBudget() {
    int n = g_maxThreads.load();
    int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return n > 0 ? std::min(n, cores) : cores;
}

// ---- separable resampling in fixed point

constexpr int kWeightBits = 14; // each axis' weights sum to 1 << 14

// The sampling plan for one axis. Target pixel i blends count[i] neighbouring source pixels from
// start[i] on, with its weights at weights[offset[i]] onwards; maxCount is the longest such run
// and sizes the row ring in resampleBand.
struct Axis {
    std::vector<int> start, count, offset;
    std::vector<std::int32_t> weights;
    int maxCount = 1;
};

// Area filter when shrinking (every source pixel weighted by its overlap with the target
// pixel), bilinear between pixel centres when enlarging.
Axis makeAxis(int src, int dst) {
    Axis a;
    a.start.resize(dst);
    a.count.resize(dst);
    a.offset.resize(dst);
    const double s = static_cast<double>(src) / dst;
    std::vector<double> w;
    for (int i = 0; i < dst; ++i) {
        w.clear();
        int j0;
        if (s >= 1.0) {
            // With 5 pixels shrunk to 2, s is 2.5: target 0 covers 0 to 2.5 and weighs pixels 0, 1
            // and 2 by 0.4, 0.4 and 0.2; target 1 starts inside pixel 2, which both share.
            double x0 = i * s, x1 = (i + 1) * s;
            j0 = static_cast<int>(std::floor(x0));
            // The small subtraction keeps a right edge that rounding pushed just above a whole
            // number from drawing in one more pixel of almost no weight; min keeps the run inside
            // the source.
            int j1 = std::min(src, static_cast<int>(std::ceil(x1 - 1e-9)));
            for (int j = j0; j < j1; ++j) {
                double overlap = std::min<double>(j + 1, x1) - std::max<double>(j, x0);
                w.push_back(std::max(0.0, overlap) / s);
            }
        } else {
            // The target pixel's centre in source coordinates. Enlarging 2 pixels to 4 gives
            // -0.25, 0.25, 0.75 and 1.25: the outer two fall beyond the end centres and copy the
            // edge pixel, the second blends 0.75 of pixel 0 with 0.25 of pixel 1.
            double c = (i + 0.5) * s - 0.5;
            j0 = static_cast<int>(std::floor(c));
            double f = c - j0;
            if (j0 < 0) {
                j0 = 0;
                f = 0;
            }
            if (j0 >= src - 1) {
                j0 = src - 1;
                f = 0;
            }
            w.push_back(1 - f);
            if (f > 0) w.push_back(f);
        }
        // Quantise so the weights sum exactly to one; the rounding error goes to the largest.
        std::int32_t sum = 0;
        std::size_t largest = 0;
        a.offset[i] = static_cast<int>(a.weights.size());
        for (std::size_t k = 0; k < w.size(); ++k) {
            auto q = static_cast<std::int32_t>(std::lround(w[k] * (1 << kWeightBits)));
            a.weights.push_back(q);
            sum += q;
            if (w[k] > w[largest]) largest = k;
        }
        // In the 5 to 2 case the weights round to 6554, 6554 and 3277, one above 16384, so the
        // first drops to 6553. An exact sum keeps a flat colour unchanged through the resize.
        a.weights[a.offset[i] + largest] += (1 << kWeightBits) - sum;
        a.start[i] = j0;
        a.count[i] = static_cast<int>(w.size());
        a.maxCount = std::max(a.maxCount, a.count[i]);
    }
    return a;
}

// One source row of BGRA8 → dstW pixels of 16-bit channels carrying 8 extra bits.
void resampleRow(const std::uint8_t* src, std::uint16_t* out, const Axis& ax, int dstW) {
    const std::int32_t* weights = ax.weights.data();
    for (int x = 0; x < dstW; ++x) {
        const std::uint8_t* p = src + std::size_t(ax.start[x]) * 4;
        const std::int32_t* wt = weights + ax.offset[x];
        std::uint32_t b = 0, g = 0, r = 0, al = 0;
        for (int k = 0, n = ax.count[x]; k < n; ++k, p += 4) {
            std::uint32_t wk = static_cast<std::uint32_t>(wt[k]);
            b += wk * p[0];
            g += wk * p[1];
            r += wk * p[2];
            al += wk * p[3];
        }
        // A full channel sums to 255 x 16384, and taking off 6 bits leaves 65280, which is 255 x
        // 256 and still fits 16 bits. Adding 32 first rounds to nearest.
        out[0] = static_cast<std::uint16_t>((b + 32) >> 6);
        out[1] = static_cast<std::uint16_t>((g + 32) >> 6);
        out[2] = static_cast<std::uint16_t>((r + 32) >> 6);
        out[3] = static_cast<std::uint16_t>((al + 32) >> 6);
        out += 4;
    }
}

// Writes output rows y0 up to y1. Horizontally filtered source rows are kept in a ring, since
// neighbouring output rows often need the same ones; the ring, its tags and the accumulator belong
// to this call, so bands can run at once without locking.
void resampleBand(const Image& src, std::uint8_t* dst, int dstW, const Axis& ax, const Axis& ay, int y0,
                  int y1) {
    const int ring = ay.maxCount;
    const std::size_t n = std::size_t(dstW) * 4;
    std::vector<std::uint16_t> rows(n * ring);
    std::vector<int> held(ring, -1);
    std::vector<std::uint32_t> acc(n);
    for (int y = y0; y < y1; ++y) {
        std::fill(acc.begin(), acc.end(), 0u);
        const std::int32_t* wt = ay.weights.data() + ay.offset[y];
        for (int k = 0; k < ay.count[y]; ++k) {
            int j = ay.start[y] + k;
            // An output row needs at most `ring` consecutive source rows, so they land in
            // different slots and none overwrites another needed for the same row.
            int slot = j % ring;
            std::uint16_t* h = rows.data() + n * slot;
            if (held[slot] != j) {
                resampleRow(src.data() + std::size_t(j) * src.stride(), h, ax, dstW);
                held[slot] = j;
            }
            const std::uint32_t w = static_cast<std::uint32_t>(wt[k]);
            std::uint32_t* a = acc.data();
            for (std::size_t i = 0; i < n; ++i)
                a[i] += w * h[i];
        }
        std::uint8_t* out = dst + std::size_t(y) * n;
        const std::uint32_t* a = acc.data();
        // The rows carry 8 extra bits and the weights 14, so 22 bits come off after adding half.
        // The largest sum, 65280 x 16384, stays below 2^31 and so fits the accumulator.
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<std::uint8_t>((a[i] + (1u << 21)) >> 22);
    }
}

// Stored pixels resized to w × h, orientation and scale kept.
ImagePtr resizeStored(const ImagePtr& image, int w, int h) {
    if (w == image->pixelWidth() && h == image->pixelHeight()) return image;
    Axis ax = makeAxis(image->pixelWidth(), w);
    Axis ay = makeAxis(image->pixelHeight(), h);
    auto out = Image::allocatePixels(w, h);
    const Image& src = *image;
    ImageUtils::parallelRows(h, [&](int y0, int y1) { resampleBand(src, out.get(), w, ax, ay, y0, y1); });
    return Image::adopt(w, h, std::move(out), image->scale(), image->orientation());
}

// Shared by the caller and its pool helpers through a shared_ptr, as a helper may start only after
// the caller has returned. Such a latecomer finds no band left and leaves without touching fn,
// which points at the caller's function and is valid only until then.
struct ParallelJob {
    std::atomic<int> next{0};
    int bands = 0, rows = 0, perBand = 0;
    const std::function<void(int, int)>* fn = nullptr;
    std::mutex mutex;
    std::condition_variable cv;
    int finished = 0;

    // Claims and runs bands until none is left.
    void drain() {
        for (;;) {
            int b = next.fetch_add(1);
            if (b >= bands) return;
            int y0 = b * perBand, y1 = std::min(rows, y0 + perBand);
            (*fn)(y0, y1);
            {
                std::lock_guard lock(mutex);
                ++finished;
            }
            cv.notify_all();
        }
    }
};

} // namespace

void ImageUtils::setMaxThreads(int threads) {
    g_maxThreads = std::max(0, threads);
}
int ImageUtils::maxThreads() {
    return threadBudget();
}

void ImageUtils::parallelRows(int rows, const std::function<void(int, int)>& fn, int minRowsPerBand) {
    if (rows <= 0) return;
    int threads = std::min(threadBudget(), std::max(1, rows / std::max(1, minRowsPerBand)));
    if (threads <= 1) {
        fn(0, rows);
        return;
    }
    // A few bands per thread even out uneven progress. The caller works too, so this cannot
    // deadlock when called from a pool thread: bands nobody else picked up run here.
    auto job = std::make_shared<ParallelJob>();
    job->rows = rows;
    job->bands = std::min(rows, threads * 4);
    job->perBand = (rows + job->bands - 1) / job->bands;
    // Rounding perBand up can make fewer bands enough: 100 rows in 16 bands gives 7 rows each, and
    // 15 bands cover them. A 16th would run from row 105 back to 100.
    job->bands = (rows + job->perBand - 1) / job->perBand;
    job->fn = &fn;
    for (int i = 1; i < threads; ++i)
        foundation::dispatch::global().async([job] { job->drain(); });
    job->drain();
    std::unique_lock lock(job->mutex);
    // Helpers may still be inside fn when the caller runs out of bands to claim, so it must wait
    // for the count before fn goes out of scope.
    job->cv.wait(lock, [&] { return job->finished == job->bands; });
}

ImagePtr ImageUtils::uprightAtPointSize(const ImagePtr& image) {
    if (!image) return nullptr;
    Size points = image->size();
    double limit = std::floor(std::max(points.width, points.height));
    double w = image->pixelWidth(), h = image->pixelHeight();
    double tw = w, th = h;
    if (w > limit || h > limit) {
        double r = w / h;
        if (r > 1) {
            tw = limit;
            th = limit / r;
        } else {
            tw = limit * r;
            th = limit;
        }
    }
    if (image->isSideways()) std::swap(tw, th);
    auto upright = drawUpright(image);
    if (!upright) return nullptr;
    // Whole pixels, never none.
    int outW = std::max(1, static_cast<int>(std::lround(tw)));
    int outH = std::max(1, static_cast<int>(std::lround(th)));
    if (outW != upright->pixelWidth() || outH != upright->pixelHeight())
        upright = resize(upright, outW, outH);
    if (!upright) return nullptr;
    return upright->scale() == 1.0 ? upright : upright->withScale(1.0);
}

ImagePtr ImageUtils::drawUpright(const ImagePtr& image) {
    if (!image || image->orientation() == Orientation::Up) return image;
    const int sw = image->pixelWidth(), sh = image->pixelHeight();
    const bool side = image->isSideways();
    const int dw = side ? sh : sw, dh = side ? sw : sh;
    // Inverse mapping: upright pixel (x, y) → stored pixel, as a start index and two steps.
    AffineTransform inv = image->uprightTransform().inverted();
    auto stored = [&](double x, double y) {
        Point p = inv.apply(Point{x + 0.5, y + 0.5});
        return std::pair<long, long>{std::lround(p.x - 0.5), std::lround(p.y - 0.5)};
    };
    auto [u0, v0] = stored(0, 0);
    auto [ux, vx] = stored(1, 0);
    auto [uy, vy] = stored(0, 1);
    // An orientation only flips or swaps axes, so a step right or down moves the stored index by a
    // constant amount. For a half turn of 4 x 3 pixels the start is 11, stepX is -1 and stepY is
    // -4.
    const long start = v0 * sw + u0;
    const long stepX = (vx - v0) * sw + (ux - u0);
    const long stepY = (vy - v0) * sw + (uy - u0);
    auto out = Image::allocatePixels(dw, dh);
    const auto* src = reinterpret_cast<const std::uint32_t*>(image->data());
    auto* dst = reinterpret_cast<std::uint32_t*>(out.get());
    parallelRows(
        dh,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const std::uint32_t* s = src + start + stepY * y;
                std::uint32_t* d = dst + std::size_t(y) * dw;
                for (int x = 0; x < dw; ++x, s += stepX)
                    d[x] = *s;
            }
        },
        64);
    return Image::adopt(dw, dh, std::move(out), image->scale());
}

ImagePtr ImageUtils::scaleToFit(const ImagePtr& image, int longestSide, bool allowUpscale) {
    if (!image || longestSide <= 0) return nullptr;
    const bool side = image->isSideways();
    const int w = side ? image->pixelHeight() : image->pixelWidth();
    const int h = side ? image->pixelWidth() : image->pixelHeight();
    const int longest = std::max(w, h);
    if (longest == longestSide || (longest < longestSide && !allowUpscale)) return drawUpright(image);
    const double f = static_cast<double>(longestSide) / longest;
    // The longer side is set directly so that rounding cannot miss it, and the shorter keeps at
    // least one pixel: 4000 x 3000 fitted to 1000 gives 1000 x 750, and 4000 x 1 gives 1000 x 1.
    int nw = w >= h ? longestSide : std::max(1, static_cast<int>(std::lround(w * f)));
    int nh = h > w ? longestSide : std::max(1, static_cast<int>(std::lround(h * f)));
    return resize(image, nw, nh);
}

ImagePtr ImageUtils::resize(const ImagePtr& image, int width, int height) {
    foundation::trace::Span span("scale");
    if (!image || width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    // The size asked for is upright while the filter works on stored axes, hence the swap;
    // drawUpright then turns the resized pixels back to the size asked for.
    if (image->isSideways()) std::swap(width, height);
    return drawUpright(resizeStored(image, width, height));
}

ImagePtr ImageUtils::crop(const ImagePtr& image, const Rect& pixelRect) {
    if (!image || pixelRect.isNull()) return nullptr;
    ImagePtr up = drawUpright(image);
    Rect r =
        pixelRect.standardized().integral().intersection(Rect(0, 0, up->pixelWidth(), up->pixelHeight()));
    if (r.isNull() || r.width() < 1 || r.height() < 1) return nullptr;
    const int x0 = static_cast<int>(r.x()), y0 = static_cast<int>(r.y());
    const int w = static_cast<int>(r.width()), h = static_cast<int>(r.height());
    if (x0 == 0 && y0 == 0 && w == up->pixelWidth() && h == up->pixelHeight()) return up;
    std::vector<std::uint8_t> out(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + std::size_t(y) * w * 4, up->pixelAt(x0, y0 + y), std::size_t(w) * 4);
    return Image::create(w, h, std::move(out), up->scale());
}

// Works on the premultiplied bytes directly: the weights sum to 256, so grey cannot exceed alpha
// when no channel does, and the pixels stay validly premultiplied. The orientation is passed on
// instead of applied.
ImagePtr ImageUtils::greyCopy(const ImagePtr& image) {
    if (!image) return nullptr;
    std::vector<std::uint8_t> out(image->byteCount());
    const std::uint8_t* s = image->data();
    for (std::size_t i = 0; i < out.size(); i += 4) {
        // 0.299, 0.587 and 0.114 in 8-bit fixed point (77 + 150 + 29 = 256).
        auto y = static_cast<std::uint8_t>((77 * s[i + 2] + 150 * s[i + 1] + 29 * s[i] + 128) >> 8);
        out[i] = out[i + 1] = out[i + 2] = y;
        out[i + 3] = s[i + 3];
    }
    return Image::create(image->pixelWidth(), image->pixelHeight(), std::move(out), image->scale(),
                         image->orientation());
}

bool ImageUtils::isOpaque(const Image& image) {
    const std::uint8_t* p = image.data();
    const std::size_t n = image.byteCount();
    std::uint8_t all = 0xFF;
    // Branch-free AND over blocks so the scan vectorises; stop at the first block with a hole.
    for (std::size_t i = 0; i < n;) {
        std::size_t end = std::min(n, i + 4096);
        for (; i < end; i += 4)
            all &= p[i + 3];
        if (all != 0xFF) return false;
    }
    return true;
}

std::vector<std::uint8_t> ImageUtils::unpremultipliedBGRA(const Image& image) {
    std::vector<std::uint8_t> out(image.byteCount());
    const std::uint8_t* s = image.data();
    for (std::size_t i = 0; i < out.size(); i += 4) {
        const unsigned a = s[i + 3];
        if (a == 255) {
            std::memcpy(&out[i], s + i, 4);
        } else if (a == 0) {
            std::memset(&out[i], 0, 4);
        } else {
            // min holds colour bytes larger than their alpha at 255. Colour 64 at alpha 128
            // becomes (16320 + 64) / 128 = 128, and premultiplying that gives 64 again.
            for (int c = 0; c < 3; ++c)
                out[i + c] = static_cast<std::uint8_t>(std::min(255u, (s[i + c] * 255u + a / 2) / a));
            out[i + 3] = static_cast<std::uint8_t>(a);
        }
    }
    return out;
}

std::vector<std::uint8_t> ImageUtils::unpremultipliedRGBA(const Image& image) {
    std::vector<std::uint8_t> out = unpremultipliedBGRA(image);
    for (std::size_t i = 0; i < out.size(); i += 4)
        std::swap(out[i], out[i + 2]);
    return out;
}

ImagePtr ImageUtils::fromRGBA(int width, int height, const std::vector<std::uint8_t>& rgba, double scale) {
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * height * 4) return nullptr;
    std::vector<std::uint8_t> px(rgba);
    for (std::size_t i = 0; i < px.size(); i += 4)
        std::swap(px[i], px[i + 2]);
    premultiplyInPlace(px.data(), px.size() / 4);
    return Image::create(width, height, std::move(px), scale);
}

void ImageUtils::premultiplyInPlace(std::uint8_t* p, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) {
            // Division by 255 rounded to nearest without dividing: 200 at alpha 128 gives t =
            // 25728, then (25728 + 100) >> 8 = 100, where 200 x 128 / 255 is 100.4.
            unsigned t = p[c] * a + 128;
            p[c] = static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
        }
    }
}

} // namespace platform::graphics
