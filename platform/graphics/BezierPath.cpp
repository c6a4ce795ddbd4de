/*
 * Builds vector paths as a flat list of elements and answers geometric questions about them. The
 * shape builders and arcs all go through the same few drawing calls, which keep the current point
 * and the subpath start in step with the list. A drawing call on an empty path first inserts a
 * move, so a non-empty list begins with one. Hit testing turns curves into short lines, one
 * polygon per subpath, and sums the crossings over all of them.
 */
#include "platform/graphics/BezierPath.h"

#include <cmath>
#include <limits>

namespace platform::graphics {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Control-point distance for a quarter circle drawn with one cubic.
constexpr double kKappa = 0.5522847498307936;

// Flattens a cubic into `steps` segments appended to `out` (the start point is already there).
void flattenCubic(std::vector<Point>& out, Point p0, Point c1, Point c2, Point p3) {
    // The control polygon is never shorter than the curve, so this gives about one segment per 2
    // points of length: 30 gives 15 steps, while 600 would give 300 and is held at 256.
    double len = p0.distanceTo(c1) + c1.distanceTo(c2) + c2.distanceTo(p3);
    int steps = std::clamp(static_cast<int>(std::ceil(len / 2.0)), 4, 256);
    // Starts at 1 because the start point is already in the list; at the last step t is 1, so the
    // end point is hit exactly.
    for (int i = 1; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps, u = 1 - t;
        double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        out.push_back(
            {b0 * p0.x + b1 * c1.x + b2 * c2.x + b3 * p3.x, b0 * p0.y + b1 * c1.y + b2 * c2.y + b3 * p3.y});
    }
}

} // namespace

BezierPath BezierPath::rect(const Rect& r) {
    BezierPath p;
    Rect s = r.standardized();
    p.moveTo({s.minX(), s.minY()});
    p.lineTo({s.maxX(), s.minY()});
    p.lineTo({s.maxX(), s.maxY()});
    p.lineTo({s.minX(), s.maxY()});
    p.close();
    return p;
}

BezierPath BezierPath::ovalInRect(const Rect& r) {
    BezierPath p;
    Rect s = r.standardized();
    double cx = s.midX(), cy = s.midY(), rx = s.width() / 2, ry = s.height() / 2;
    double kx = rx * kKappa, ky = ry * kKappa;
    // Starts at the rightmost point and runs through bottom, left and top, clockwise on screen
    // with y down.
    p.moveTo({cx + rx, cy});
    p.curveTo({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
    p.curveTo({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
    p.curveTo({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
    p.curveTo({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
    p.close();
    return p;
}

BezierPath BezierPath::roundedRect(const Rect& r, double cornerRadius) {
    return roundedRect(r, 0xF, Size{cornerRadius, cornerRadius});
}

BezierPath BezierPath::roundedRect(const Rect& r, unsigned corners, Size radii) {
    Rect s = r.standardized();
    // Each axis is clamped to half its side, so two corners never overlap. A radius of 30 in a 100
    // by 40 rectangle becomes 30 across and 20 down, giving elliptical corners.
    double rx = std::clamp(radii.width, 0.0, s.width() / 2);
    double ry = std::clamp(radii.height, 0.0, s.height() / 2);
    auto rad = [&](unsigned bit) { return (corners & (1u << bit)) ? Size{rx, ry} : Size{0, 0}; };
    Size tl = rad(0), tr = rad(1), bl = rad(2), br = rad(3);
    double x0 = s.minX(), y0 = s.minY(), x1 = s.maxX(), y1 = s.maxY();

    BezierPath p;
    // A corner that isn't rounded has zero size here, so the straight lines meet at the corner
    // itself and its curve is skipped.
    p.moveTo({x0 + tl.width, y0});
    p.lineTo({x1 - tr.width, y0});
    if (tr.width > 0)
        p.curveTo({x1, y0 + tr.height}, {x1 - tr.width * (1 - kKappa), y0},
                  {x1, y0 + tr.height * (1 - kKappa)});
    p.lineTo({x1, y1 - br.height});
    if (br.width > 0)
        p.curveTo({x1 - br.width, y1}, {x1, y1 - br.height * (1 - kKappa)},
                  {x1 - br.width * (1 - kKappa), y1});
    p.lineTo({x0 + bl.width, y1});
    if (bl.width > 0)
        p.curveTo({x0, y1 - bl.height}, {x0 + bl.width * (1 - kKappa), y1},
                  {x0, y1 - bl.height * (1 - kKappa)});
    p.lineTo({x0, y0 + tl.height});
    if (tl.width > 0)
        p.curveTo({x0 + tl.width, y0}, {x0, y0 + tl.height * (1 - kKappa)},
                  {x0 + tl.width * (1 - kKappa), y0});
    p.close();
    return p;
}

BezierPath BezierPath::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    BezierPath p;
    p.addArc(center, radius, startAngle, endAngle, clockwise);
    return p;
}

void BezierPath::moveTo(Point p) {
    m_elements.push_back({Op::Move, {p, {}, {}}});
    m_current = p;
    m_subpathStart = p;
}

void BezierPath::lineTo(Point p) {
    if (m_elements.empty()) {
        moveTo(p);
        return;
    }
    m_elements.push_back({Op::Line, {p, {}, {}}});
    m_current = p;
}

void BezierPath::quadTo(Point end, Point control) {
    // With no current point to start from, the curve begins at its own control point.
    if (m_elements.empty()) moveTo(control);
    m_elements.push_back({Op::Quad, {control, end, {}}});
    m_current = end;
}

void BezierPath::curveTo(Point end, Point control1, Point control2) {
    if (m_elements.empty()) moveTo(control1);
    m_elements.push_back({Op::Cubic, {control1, control2, end}});
    m_current = end;
}

void BezierPath::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    // In y-down space, growing angles turn clockwise on screen, so "clockwise" sweeps forward.
    double sweep = endAngle - startAngle;
    const double full = 2 * kPi;
    if (clockwise) {
        if (sweep >= full)
            sweep = full;
        else if (sweep < 0) {
            // Brings a backward sweep into one forward turn: from 0 to -π/2 clockwise becomes
            // 3π/2. A difference of exactly -2π leaves 0, so no arc is drawn.
            sweep = std::fmod(sweep, full);
            if (sweep < 0) sweep += full;
        }
    } else {
        if (sweep <= -full)
            sweep = -full;
        else if (sweep > 0) {
            sweep = std::fmod(sweep, full);
            if (sweep > 0) sweep -= full;
        }
    }
    Point start{center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle)};
    if (m_elements.empty())
        moveTo(start);
    else if (!(m_current == start))
        lineTo(start);
    // The start point has already been added or joined by a line, so even an empty arc moves the
    // current point there.
    if (sweep == 0 || radius == 0) return;

    // One cubic covers at most a quarter turn. The small subtraction keeps rounding from adding a
    // segment: 3π/2 gives 3, not 4.
    int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
    double step = sweep / segments;
    // Handle length for a unit circle, about 0.5523 for a quarter turn. It is negative for a
    // counterclockwise step, which turns the handles the other way.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = startAngle;
    for (int i = 0; i < segments; ++i) {
        double b = a + step;
        double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        Point c1{center.x + radius * (ca - k * sa), center.y + radius * (sa + k * ca)};
        Point c2{center.x + radius * (cb + k * sb), center.y + radius * (sb - k * cb)};
        Point end{center.x + radius * cb, center.y + radius * sb};
        curveTo(end, c1, c2);
        a = b;
    }
}

void BezierPath::close() {
    if (m_elements.empty() || m_elements.back().op == Op::Close) return;
    m_elements.push_back({Op::Close, {}});
    // Drawing that goes on without a move continues from the subpath start; contains() follows the
    // same rule.
    m_current = m_subpathStart;
}

void BezierPath::append(const BezierPath& other) {
    for (const Element& e : other.m_elements) {
        m_elements.push_back(e);
    }
    // An empty path must not overwrite the current point. Fill rule and stroke settings stay those
    // of this path.
    if (!other.m_elements.empty()) {
        m_current = other.m_current;
        m_subpathStart = other.m_subpathStart;
    }
}

void BezierPath::apply(const AffineTransform& t) {
    for (Element& e : m_elements) {
        int n = e.op == Op::Cubic ? 3 : e.op == Op::Quad ? 2 : e.op == Op::Close ? 0 : 1;
        for (int i = 0; i < n; ++i)
            e.p[i] = t.apply(e.p[i]);
    }
    // Both points must follow the elements, or later lines and closes would continue from the old
    // position.
    m_current = t.apply(m_current);
    m_subpathStart = t.apply(m_subpathStart);
}

Rect BezierPath::bounds() const {
    if (m_elements.empty()) return Rect::zero();
    // Inverted infinite limits let the first point set all four sides.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Element& e : m_elements) {
        int n = e.op == Op::Cubic ? 3 : e.op == Op::Quad ? 2 : e.op == Op::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            x0 = std::min(x0, e.p[i].x);
            y0 = std::min(y0, e.p[i].y);
            x1 = std::max(x1, e.p[i].x);
            y1 = std::max(y1, e.p[i].y);
        }
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool BezierPath::contains(Point p) const {
    // Flatten each subpath into a closed polygon and count signed crossings of a ray to +x.
    int winding = 0;
    std::vector<Point> poly;
    auto flush = [&]() {
        // Fewer than three points enclose no area. The modulo below joins the last point to the
        // first, so open subpaths count as closed.
        if (poly.size() >= 3) {
            for (std::size_t i = 0; i < poly.size(); ++i) {
                Point a = poly[i], b = poly[(i + 1) % poly.size()];
                // Including only the lower y end counts a vertex level with the point once and
                // skips horizontal edges. The cross product keeps crossings to the right: for (5,
                // 5) and the edge (10, 0) to (10, 10) it is 50, so the winding grows by one.
                if (a.y <= p.y) {
                    if (b.y > p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) > 0) ++winding;
                } else if (b.y <= p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) < 0) {
                    --winding;
                }
            }
        }
        poly.clear();
    };
    for (const Element& e : m_elements) {
        switch (e.op) {
        case Op::Move:
            flush();
            poly.push_back(e.p[0]);
            break;
        case Op::Line:
            poly.push_back(e.p[0]);
            break;
        case Op::Quad: {
            Point p0 = poly.empty() ? e.p[0] : poly.back();
            // Raises the quadratic to an equal cubic: start (0, 0), control (3, 6) and end (6, 0)
            // give handles (2, 4) and (4, 4).
            Point c1 = p0 + (e.p[0] - p0) * (2.0 / 3.0);
            Point c2 = e.p[1] + (e.p[0] - e.p[1]) * (2.0 / 3.0);
            if (poly.empty()) poly.push_back(p0);
            flattenCubic(poly, p0, c1, c2, e.p[1]);
            break;
        }
        case Op::Cubic: {
            if (poly.empty()) poly.push_back(e.p[0]);
            flattenCubic(poly, poly.back(), e.p[0], e.p[1], e.p[2]);
            break;
        }
        case Op::Close: {
            // Read before flush(), which empties the polygon.
            Point start = poly.empty() ? Point{} : poly.front();
            flush();
            poly.push_back(start); // a path continuing after close starts at the subpath start
            break;
        }
        }
    }
    flush();
    // Each crossing changes the sum by one, so its parity is that of the crossing count. Comparing
    // with 0 also handles a negative odd sum, whose remainder is -1.
    return usesEvenOddFillRule ? (winding % 2) != 0 : winding != 0;
}

} // namespace platform::graphics
