#pragma once
// The app's one tone-curve function, used by the tone-curve filter and drawn by the curve
// editor: control points in [0, 1] x [0, 1], strictly increasing in x with at least
// kMinimumGap between neighbours (equal x are refused, so the curve is a function), joined
// by a natural cubic spline in x (second derivative 0 at both ends), flat beyond the end
// points (the first point's height to the left, the last point's to the right), and held
// in 0..1.
//
// Tables: 256 entries per channel, entry i = round(255 * curve(i / 255)); the per-channel
// table of the filter applies the channel's curve first and the composite curve after it.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::gl {

class ToneCurve {
public:
    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };
    static constexpr double kMinimumGap = 0.01;
    using Table = std::array<std::uint8_t, 256>;
    // Entry i: (red, green, blue, 255) for level i.
    using ChannelTables = std::array<std::array<std::uint8_t, 4>, 256>;

    // The straight line through (0, 0) and (1, 1).
    ToneCurve();
    // nullopt when the points break the rules above (fewer than two, outside 0..1, not
    // finite, not increasing in x by at least kMinimumGap).
    static std::optional<ToneCurve> make(const std::vector<Point>& points);
    static bool isValid(const std::vector<Point>& points);

    const std::vector<Point>& points() const { return m_points; }
    // The curve's height at x (any x; flat beyond the end points), held in 0..1.
    double valueAt(double x) const;
    Table table() const;
    bool isIdentity() const;

    static ChannelTables channelTables(const ToneCurve& composite, const ToneCurve& red,
                                       const ToneCurve& green, const ToneCurve& blue);

private:
    explicit ToneCurve(std::vector<Point> points);
    std::vector<Point> m_points;
    std::vector<double> m_secondDerivatives;
};

} // namespace platform::gl
