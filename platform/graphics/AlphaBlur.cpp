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

// n / d for 0 <= n <= 255 d, by a multiply and a shift while that is exact (n (d - 1) < 2^23
// for every such n), otherwise by a division.
struct AlphaBoxDivider {
    std::uint32_t d;
    std::uint32_t m = 0;
    explicit AlphaBoxDivider(int divisor) : d(std::uint32_t(divisor)) {
        if (255ull * d * (d - 1) < (1ull << 23)) m = std::uint32_t(((1ull << 23) + d - 1) / d);
    }
    unsigned char operator()(std::uint32_t n) const {
        return static_cast<unsigned char>(m ? (n * m) >> 23 : n / d);
    }
};

// One horizontal box pass over each row's span, widening the span by the radius.
void alphaBoxPassRows(unsigned char* data, int w, int h, int stride, int r, const AlphaBoxDivider& div,
                      std::vector<AlphaSpan>& spans, std::vector<unsigned char>& line) {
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
            std::memcmp(row + s.begin, line.data() + r + (s.begin - x0), std::size_t(s.end - s.begin)) == 0) {
            std::memcpy(row + x0, row - stride + x0, std::size_t(x1 - x0));
            s = {x0, x1};
            continue;
        }
        previous = s;
        // The windows read indices [x0 - r, x1 + r]: copy them with the row's edge values
        // repeated past its ends (as the clamped window sees them) and zero outside the span,
        // so the loop below needs no clamping.
        const int lo = x0 - r, hi = x1 + r;
        line.assign(std::size_t(hi - lo + 1), 0);
        unsigned char* ext = line.data(); // ext[i] holds index lo + i
        std::memcpy(ext + (s.begin - lo), row + s.begin, std::size_t(s.end - s.begin));
        if (lo < 0 && s.begin == 0) std::memset(ext, row[0], std::size_t(-lo));
        if (hi > w - 1 && s.end == w) std::memset(ext + (w - lo), row[w - 1], std::size_t(hi - (w - 1)));
        int sum = 0;
        for (int i = 0; i <= 2 * r; ++i)
            sum += ext[i];
        const unsigned char* enter = ext + 2 * r + 1;
        const unsigned char* leave = ext;
        for (int x = x0; x < x1; ++x) {
            row[x] = div(std::uint32_t(sum));
            sum += *enter++ - *leave++;
        }
        s = {x0, x1};
    }
}

// One vertical box pass, row by row: running column sums gain the row entering the window
// and lose the one leaving it. The rows still to leave are kept in a ring, since the pass
// writes in place.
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
    if (alphaBlurIsNone(sigma) || w <= 0 || h <= 0) return;
    spans.resize(std::size_t(h));
    for (AlphaSpan& s : spans)
        s = {std::max(s.begin, 0), std::min(s.end, w)};
    const int r = alphaBoxRadius(sigma);
    const AlphaBoxDivider div(2 * r + 1);
    std::vector<unsigned char> line, ring;
    std::vector<int> sums;
    std::vector<AlphaSpan> ringSpans, inSpans;
    for (int pass = 0; pass < 3; ++pass) {
        alphaBoxPassRows(data, w, h, stride, r, div, spans, line);
        alphaBoxPassColumns(data, w, h, stride, r, div, spans, sums, ring, ringSpans, inSpans);
    }
}

void blurAlphaPlane(unsigned char* data, int w, int h, int stride, double sigma) {
    if (w <= 0 || h <= 0) return;
    std::vector<AlphaSpan> spans(std::size_t(h), AlphaSpan{0, w});
    blurAlphaPlaneSpans(data, w, h, stride, sigma, spans);
}

} // namespace platform::graphics
