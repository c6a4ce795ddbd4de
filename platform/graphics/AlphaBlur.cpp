#include "platform/graphics/AlphaBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform::graphics {

namespace {

bool alphaBlurIsNone(double sigma) {
    return !(sigma > 0.3);
}

int alphaBoxRadius(double sigma) {
    return std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
}

// n / d for 0 <= n <= 255 d, truncated or rounded to nearest, by a multiply and a shift
// while that is exact (n' (d - 1) < 2^23 for every biased n' <= 256 d), otherwise by a
// division.
struct AlphaBoxDivider {
    std::uint32_t d;
    std::uint32_t bias;
    std::uint32_t m = 0;
    AlphaBoxDivider(int divisor, bool rounded) : d(std::uint32_t(divisor)), bias(rounded ? d / 2 : 0) {
        if (256ull * d * (d - 1) < (1ull << 23)) m = std::uint32_t(((1ull << 23) + d - 1) / d);
    }
    unsigned char operator()(std::uint32_t n) const {
        n += bias;
        return static_cast<unsigned char>(m ? (n * m) >> 23 : n / d);
    }
};

// One horizontal box pass over each row's span, widening the span by the radius. Pixels are
// `Step` bytes apart and each of their `Step` bytes is blurred on its own; spans count pixels.
template <int Step>
void alphaBoxPassRows(unsigned char* data, int w, int h, int stride, int r, const AlphaBoxDivider& div,
                      std::vector<AlphaSpan>& spans, std::vector<unsigned char>& line) {
    constexpr std::size_t step = Step;
    AlphaSpan previous{}; // the last row's input span, its values still in `line`
    for (int y = 0; y < h; ++y) {
        AlphaSpan& s = spans[std::size_t(y)];
        if (s.begin >= s.end) {
            previous = {};
            continue;
        }
        unsigned char* row = data + std::size_t(y) * stride;
        const int x0 = std::max(0, s.begin - r), x1 = std::min(w, s.end + r);
        // A row equal to the one above (a stroke along the rows) blurs the same way.
        if (y > 0 && previous.begin == s.begin && previous.end == s.end &&
            std::memcmp(row + s.begin * step, line.data() + (r + (s.begin - x0)) * step,
                        std::size_t(s.end - s.begin) * step) == 0) {
            std::memcpy(row + x0 * step, row - stride + x0 * step, std::size_t(x1 - x0) * step);
            s = {x0, x1};
            continue;
        }
        previous = s;
        // The windows read indices [x0 - r, x1 + r]: copy them with the row's edge values
        // repeated past its ends (as the clamped window sees them) and zero outside the span,
        // so the loop below needs no clamping.
        const int lo = x0 - r, hi = x1 + r;
        line.assign(std::size_t(hi - lo + 1) * step, 0);
        unsigned char* ext = line.data(); // ext[i * step + c] holds channel c of index lo + i
        std::memcpy(ext + (s.begin - lo) * step, row + s.begin * step, std::size_t(s.end - s.begin) * step);
        if (lo < 0 && s.begin == 0)
            for (int i = 0; i < -lo; ++i)
                std::memcpy(ext + i * step, row, step);
        if (hi > w - 1 && s.end == w)
            for (int i = w - lo; i <= hi - lo; ++i)
                std::memcpy(ext + i * step, row + (w - 1) * step, step);
        int sum[Step] = {};
        for (int i = 0; i <= 2 * r; ++i)
            for (std::size_t c = 0; c < step; ++c)
                sum[c] += ext[i * step + c];
        const unsigned char* enter = ext + (2 * r + 1) * step;
        const unsigned char* leave = ext;
        unsigned char* out = row + x0 * step;
        for (int x = x0; x < x1; ++x) {
            for (std::size_t c = 0; c < step; ++c) {
                out[c] = div(std::uint32_t(sum[c]));
                sum[c] += enter[c] - leave[c];
            }
            out += step;
            enter += step;
            leave += step;
        }
        s = {x0, x1};
    }
}

// One vertical box pass, row by row: running column sums gain the row entering the window
// and lose the one leaving it. The rows still to leave are kept in a ring, since the pass
// writes in place. Every byte is its own column: here `w` and the spans count bytes.
void alphaBoxPassColumns(unsigned char* data, int w, int h, int stride, int r, const AlphaBoxDivider& div,
                         std::vector<AlphaSpan>& spans, std::vector<int>& sums,
                         std::vector<unsigned char>& ring, std::vector<AlphaSpan>& ringSpans,
                         std::vector<AlphaSpan>& inSpans) {
    inSpans = spans;
    sums.assign(std::size_t(w), 0);
    const std::size_t slots = std::size_t(r) + 1;
    ring.resize(slots * std::size_t(w));
    ringSpans.assign(slots, {});
    auto add = [&](const unsigned char* row, AlphaSpan s, int sign) {
        int* acc = sums.data();
        if (sign > 0)
            for (int x = s.begin; x < s.end; ++x)
                acc[x] += row[x];
        else
            for (int x = s.begin; x < s.end; ++x)
                acc[x] -= row[x];
    };
    for (int i = -r; i <= r; ++i) {
        const int j = std::clamp(i, 0, h - 1);
        add(data + std::size_t(j) * stride, inSpans[std::size_t(j)], 1);
    }
    for (int y = 0; y < h; ++y) {
        AlphaSpan u{w, 0};
        for (int i = y - r; i <= y + r; ++i) {
            const AlphaSpan& s = inSpans[std::size_t(std::clamp(i, 0, h - 1))];
            if (s.begin >= s.end) continue;
            u.begin = std::min(u.begin, s.begin);
            u.end = std::max(u.end, s.end);
        }
        unsigned char* row = data + std::size_t(y) * stride;
        const std::size_t slot = std::size_t(y) % slots;
        const AlphaSpan own = inSpans[std::size_t(y)];
        ringSpans[slot] = own;
        if (own.begin < own.end)
            std::memcpy(ring.data() + slot * std::size_t(w) + own.begin, row + own.begin,
                        std::size_t(own.end - own.begin));
        for (int x = u.begin; x < u.end; ++x)
            row[x] = div(std::uint32_t(sums[std::size_t(x)]));
        spans[std::size_t(y)] = u.begin < u.end ? u : AlphaSpan{};
        if (y + 1 < h) {
            const int in = std::min(y + r + 1, h - 1);
            add(data + std::size_t(in) * stride, inSpans[std::size_t(in)], 1);
            const std::size_t out = std::size_t(std::max(y - r, 0)) % slots;
            add(ring.data() + out * std::size_t(w), ringSpans[out], -1);
        }
    }
}

} // namespace

int alphaBlurReach(double sigma) {
    return alphaBlurIsNone(sigma) ? 0 : 3 * alphaBoxRadius(sigma);
}

void blurAlphaPlaneSpans(unsigned char* data, int w, int h, int stride, double sigma,
                         std::vector<AlphaSpan>& spans) {
    blurPlaneSpans(data, w, h, stride, sigma, spans, {});
}

void blurPlaneSpans(unsigned char* data, int w, int h, int stride, double sigma,
                    std::vector<AlphaSpan>& spans, const BoxBlurOptions& options) {
    if (alphaBlurIsNone(sigma) || w <= 0 || h <= 0) return;
    const int step = options.pixelStep;
    if (step != 1 && step != 4) return;
    spans.resize(std::size_t(h));
    for (AlphaSpan& s : spans)
        s = {std::max(s.begin, 0), std::min(s.end, w)};
    const int r = alphaBoxRadius(sigma);
    const AlphaBoxDivider div(2 * r + 1, options.rounded);
    std::vector<unsigned char> line, ring;
    std::vector<int> sums;
    std::vector<AlphaSpan> ringSpans, inSpans;
    for (int pass = 0; pass < 3; ++pass) {
        if (step == 1)
            alphaBoxPassRows<1>(data, w, h, stride, r, div, spans, line);
        else
            alphaBoxPassRows<4>(data, w, h, stride, r, div, spans, line);
        // The column pass sees bytes: spans in pixels are scaled to bytes and back.
        if (step != 1)
            for (AlphaSpan& s : spans)
                s = {s.begin * step, s.end * step};
        alphaBoxPassColumns(data, w * step, h, stride, r, div, spans, sums, ring, ringSpans, inSpans);
        if (step != 1)
            for (AlphaSpan& s : spans)
                s = {s.begin / step, (s.end + step - 1) / step};
    }
}

void blurAlphaPlane(unsigned char* data, int w, int h, int stride, double sigma) {
    if (w <= 0 || h <= 0) return;
    std::vector<AlphaSpan> spans(std::size_t(h), AlphaSpan{0, w});
    blurAlphaPlaneSpans(data, w, h, stride, sigma, spans);
}

void blurPlane(unsigned char* data, int w, int h, int stride, double sigma, const BoxBlurOptions& options) {
    if (w <= 0 || h <= 0) return;
    std::vector<AlphaSpan> spans(std::size_t(h), AlphaSpan{0, w});
    blurPlaneSpans(data, w, h, stride, sigma, spans, options);
}

} // namespace platform::graphics
