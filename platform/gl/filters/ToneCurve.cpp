/*
 * Fits a natural cubic spline through control points and samples it into 8-bit tables. The
 * constructor solves once for the second derivative at each point, and valueAt evaluates the
 * segment holding x from those stored values. Points from outside come in through make, which
 * checks them first, since the solver divides by the gaps between neighbours.
 */
#include "platform/gl/filters/ToneCurve.h"

#include <algorithm>
#include <cmath>

namespace platform::gl {

ToneCurve::ToneCurve() : ToneCurve(std::vector<Point>{{0, 0}, {1, 1}}) {}

ToneCurve::ToneCurve(std::vector<Point> points) : m_points(std::move(points)) {
    // Natural cubic spline: solve the tridiagonal system for the second derivatives with
    // M_0 = M_{n-1} = 0.
    const std::size_t n = m_points.size();
    m_secondDerivatives.assign(n, 0.0);
    // With two points both second derivatives stay zero, which makes the curve a straight line.
    if (n < 3) return;
    std::vector<double> diagonal(n, 0.0), rhs(n, 0.0), upper(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double h0 = m_points[i].x - m_points[i - 1].x;
        const double h1 = m_points[i + 1].x - m_points[i].x;
        diagonal[i] = 2.0 * (h0 + h1);
        upper[i] = h1;
        // For points (0, 0), (0.5, 0.7), (1, 1) the only inner row has diagonal 2 and right side 6
        // * (0.6 - 1.4) = -4.8, so its second derivative is -2.4.
        rhs[i] = 6.0 * ((m_points[i + 1].y - m_points[i].y) / h1 - (m_points[i].y - m_points[i - 1].y) / h0);
    }
    // Forward elimination (the lower diagonal entry of row i is h0 = x_i - x_{i-1}).
    for (std::size_t i = 2; i + 1 < n; ++i) {
        const double lower = m_points[i].x - m_points[i - 1].x;
        const double factor = lower / diagonal[i - 1];
        diagonal[i] -= factor * upper[i - 1];
        rhs[i] -= factor * rhs[i - 1];
    }
    for (std::size_t i = n - 2; i >= 1; --i) {
        m_secondDerivatives[i] = (rhs[i] - upper[i] * m_secondDerivatives[i + 1]) / diagonal[i];
        if (i == 1) break;
    }
}

bool ToneCurve::isValid(const std::vector<Point>& points) {
    if (points.size() < 2) return false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < 0 || p.x > 1 || p.y < 0 || p.y > 1)
            return false;
        // The tolerance accepts a gap of exactly the minimum that subtraction has rounded slightly
        // low.
        if (i > 0 && !(p.x - points[i - 1].x >= kMinimumGap - 1e-12)) return false;
    }
    return true;
}

std::optional<ToneCurve> ToneCurve::make(const std::vector<Point>& points) {
    if (!isValid(points)) return std::nullopt;
    return ToneCurve(points);
}

double ToneCurve::valueAt(double x) const {
    const auto& p = m_points;
    // Negated so that a NaN x also returns here instead of reaching the segment search.
    if (!(x > p.front().x)) return std::clamp(p.front().y, 0.0, 1.0);
    if (!(x < p.back().x)) return std::clamp(p.back().y, 0.0, 1.0);
    std::size_t k = 0;
    while (k + 2 < p.size() && x >= p[k + 1].x)
        ++k;
    const double h = p[k + 1].x - p[k].x;
    const double b = (x - p[k].x) / h, a = 1.0 - b;
    // For the three points traced in the constructor, x = 0.25 gives a = b = 0.5: the chord's 0.35
    // plus 0.0375 of bend, 0.3875.
    const double y = a * p[k].y + b * p[k + 1].y +
                     (h * h / 6.0) * ((a * a * a - a) * m_secondDerivatives[k] +
                                      (b * b * b - b) * m_secondDerivatives[k + 1]);
    return std::clamp(y, 0.0, 1.0);
}

ToneCurve::Table ToneCurve::table() const {
    Table t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::lround(valueAt(i / 255.0) * 255.0));
    return t;
}

bool ToneCurve::isIdentity() const {
    const Table t = table();
    // Compared after rounding, so a curve that strays too little to change a level counts as
    // straight.
    for (int i = 0; i < 256; ++i)
        if (t[static_cast<std::size_t>(i)] != i) return false;
    return true;
}

ToneCurve::ChannelTables ToneCurve::channelTables(const ToneCurve& composite, const ToneCurve& red,
                                                  const ToneCurve& green, const ToneCurve& blue) {
    const Table c = composite.table(), r = red.table(), g = green.table(), b = blue.table();
    ChannelTables out{};
    // The channel's result indexes the composite table: if r[100] is 120 and c[120] is 140, red
    // level 100 becomes 140.
    for (std::size_t i = 0; i < 256; ++i)
        out[i] = {c[r[i]], c[g[i]], c[b[i]], 255};
    return out;
}

} // namespace platform::gl
