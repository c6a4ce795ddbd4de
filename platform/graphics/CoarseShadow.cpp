#include "platform/graphics/CoarseShadow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform::graphics {

namespace {

// floor(n / d) for d > 0.
int coarseFloorDiv(int n, int d) {
    const int q = n / d;
    return q * d > n ? q - 1 : q;
}

} // namespace

int coarseShadowFactor(double sigma) {
    if (!(sigma >= 3)) return 1;
    return std::clamp(int(std::floor(sigma / 1.5)), 1, 4);
}

double coarseShadowSigma(double sigma, int factor) {
    // A coarse pixel's box adds factor²/12 of variance and the bilinear scaling factor²/6.
    const double f = factor;
    return std::sqrt(std::max(0.0, sigma * sigma - f * f / 4)) / f;
}

namespace {

// round(n / den) for den = 4f² (f <= 4) and n <= 255 den by a multiply and a shift.
struct CoarseRounder {
    std::uint32_t half, recip;
    explicit CoarseRounder(std::uint32_t den) : half(den / 2), recip(((1u << 24) + den - 1) / den) {}
    unsigned char operator()(std::uint32_t n) const {
        return static_cast<unsigned char>(((n + half) * recip) >> 24);
    }
};

// One row: pixel x = F i + p takes the mix of coarse columns i - 1, i (left half of the cell)
// or i, i + 1 (right half), weighted by how far its centre lies from theirs, in 1/2F steps.
// `mixed[k]` holds coarse column c0 + k mixed vertically; cells [i0, i1) are written, pixels
// from x0 to x1 only.
template <int F>
void upsampleCoarseRow(const int* mixed, int c0, int i0, int i1, int x0, int x1, unsigned char* row,
                       const CoarseRounder& round) {
    int left[F], wl[F], wr[F];
    for (int p = 0; p < F; ++p) {
        const int t = 2 * p + 1 - F;
        left[p] = t < 0 ? -1 : 0;
        wl[p] = t < 0 ? -t : 2 * F - t;
        wr[p] = t < 0 ? 2 * F + t : t;
    }
    for (int i = i0; i < i1; ++i) {
        const int* m = mixed + (i - c0);
        const int x = F * i;
        if (x >= x0 && x + F <= x1) {
            for (int p = 0; p < F; ++p)
                row[x + p] = round(std::uint32_t(wl[p] * m[left[p]] + wr[p] * m[left[p] + 1]));
        } else {
            for (int p = 0; p < F; ++p)
                if (x + p >= x0 && x + p < x1)
                    row[x + p] = round(std::uint32_t(wl[p] * m[left[p]] + wr[p] * m[left[p] + 1]));
        }
    }
}

void upsampleCoarseRowAny(int f, const int* mixed, int c0, int i0, int i1, int x0, int x1, unsigned char* row,
                          const CoarseRounder& round) {
    switch (f) {
    case 2:
        return upsampleCoarseRow<2>(mixed, c0, i0, i1, x0, x1, row, round);
    case 3:
        return upsampleCoarseRow<3>(mixed, c0, i0, i1, x0, x1, row, round);
    default:
        return upsampleCoarseRow<4>(mixed, c0, i0, i1, x0, x1, row, round);
    }
}

// The columns of a coarse row that hold non-zero alpha, within its span.
AlphaSpan coarseNonZero(const unsigned char* row, AlphaSpan s, int lw) {
    s = {std::max(s.begin, 0), std::min(s.end, lw)};
    while (s.begin < s.end && row[s.begin] == 0)
        ++s.begin;
    while (s.end > s.begin && row[s.end - 1] == 0)
        --s.end;
    return s;
}

} // namespace

void upsampleAlphaPlaneSpans(const unsigned char* low, int lw, int lh, int lowStride,
                             const std::vector<AlphaSpan>& lowSpans, int factor, unsigned char* out, int w,
                             int h, int stride, std::vector<AlphaSpan>& outSpans) {
    outSpans.assign(std::size_t(std::max(h, 0)), AlphaSpan{});
    if (lw <= 0 || lh <= 0 || w <= 0 || h <= 0 || factor < 2 || factor > 4 || int(lowSpans.size()) < lh)
        return;
    const int f = factor, twoF = 2 * f;
    const CoarseRounder round(std::uint32_t(twoF * twoF));
    // The non-zero columns of each coarse row: the blur's spans are wider than its result.
    std::vector<AlphaSpan> filled(static_cast<std::size_t>(lh));
    for (int j = 0; j < lh; ++j)
        filled[std::size_t(j)] =
            coarseNonZero(low + std::size_t(j) * lowStride, lowSpans[std::size_t(j)], lw);
    std::vector<int> mixed; // one row's vertical mix over the coarse columns needed
    for (int y = 0; y < h; ++y) {
        // Row y's centre lies (2y + 1 - f) / 2f coarse rows below the first coarse centre.
        const int ny = 2 * y + 1 - f;
        const int j0 = coarseFloorDiv(ny, twoF), wy1 = ny - j0 * twoF, wy0 = twoF - wy1;
        const int ja = std::clamp(j0, 0, lh - 1), jb = std::clamp(j0 + 1, 0, lh - 1);
        AlphaSpan s{lw, 0};
        for (int j : {ja, jb}) {
            const AlphaSpan& r = filled[std::size_t(j)];
            if (r.begin >= r.end) continue;
            s.begin = std::min(s.begin, r.begin);
            s.end = std::max(s.end, r.end);
        }
        if (s.begin >= s.end) continue;
        // Cells s.begin - 1 ... s.end mix a non-zero column (edges repeat the outermost one).
        const int i0 = s.begin > 0 ? s.begin - 1 : 0, i1 = s.end < lw ? s.end + 1 : (w + f - 1) / f;
        const int x0 = std::max(0, f * i0), x1 = std::min(w, f * i1);
        if (x0 >= x1) continue;
        const unsigned char* a = low + std::size_t(ja) * lowStride;
        const unsigned char* b = low + std::size_t(jb) * lowStride;
        const int c0 = i0 - 1, c1 = i1;
        mixed.resize(std::size_t(c1 - c0 + 1));
        for (int i = c0; i <= c1; ++i) {
            const int k = std::clamp(i, 0, lw - 1);
            mixed[std::size_t(i - c0)] = wy0 * a[k] + wy1 * b[k];
        }
        upsampleCoarseRowAny(f, mixed.data(), c0, i0, i1, x0, x1, out + std::size_t(y) * stride, round);
        outSpans[std::size_t(y)] = {x0, x1};
    }
}

unsigned char* scratchAlphaPlane(std::size_t bytes) {
    thread_local std::vector<unsigned char> plane;
    if (plane.size() < bytes) plane.resize(bytes, 0);
    return plane.data();
}

void clearScratchAlphaPlane(unsigned char* plane, int stride, const std::vector<AlphaSpan>& spans) {
    for (std::size_t y = 0; y < spans.size(); ++y)
        if (spans[y].begin < spans[y].end)
            std::memset(plane + y * std::size_t(stride) + spans[y].begin, 0,
                        std::size_t(spans[y].end - spans[y].begin));
}

} // namespace platform::graphics
