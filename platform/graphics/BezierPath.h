#pragma once
// A vector path in points: lines, quadratic and cubic curves, arcs, rounded rectangles,
// with its own stroke settings, as the platform's Bézier path object holds them.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"

#include <vector>

namespace platform::graphics {

class BezierPath {
public:
    enum class Op { Move, Line, Quad, Cubic, Close };
    struct Element {
        Op op;
        Point p[3]; // Move/Line: p[0]; Quad: control p[0], end p[1]; Cubic: c1 p[0], c2 p[1], end p[2]
    };

    BezierPath() = default;
    static BezierPath rect(const Rect& r);
    static BezierPath ovalInRect(const Rect& r);
    static BezierPath roundedRect(const Rect& r, double cornerRadius);
    // Rounds only the given corners (bit 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right).
    static BezierPath roundedRect(const Rect& r, unsigned corners, Size radii);
    static BezierPath arc(Point center, double radius, double startAngle, double endAngle, bool clockwise);

    void moveTo(Point p);
    void lineTo(Point p);
    void quadTo(Point end, Point control);
    void curveTo(Point end, Point control1, Point control2);
    // Adds an arc; angles in radians, clockwise in the flipped (y-down) space as on the platform.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void close();
    void append(const BezierPath& other);
    void apply(const AffineTransform& t);
    void removeAll() { m_elements.clear(); }

    bool isEmpty() const { return m_elements.empty(); }
    const std::vector<Element>& elements() const { return m_elements; }
    Point currentPoint() const { return m_current; }
    Rect bounds() const; // control-point bounds
    // Point-in-path with the path's fill rule.
    bool contains(Point p) const;

    bool usesEvenOddFillRule = false;
    double lineWidth = 1.0;
    int lineCapStyle = 0;  // 0 butt, 1 round, 2 square
    int lineJoinStyle = 0; // 0 miter, 1 round, 2 bevel

private:
    std::vector<Element> m_elements;
    Point m_current;
    Point m_subpathStart;
};

} // namespace platform::graphics
