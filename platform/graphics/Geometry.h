/*
 * Small value types for layout and drawing arithmetic; each operation returns a new value and
 * changes nothing in place. A rectangle keeps its origin and size exactly as given, negative sizes
 * included, and the edge accessors work out the real edges, on which containment, intersection,
 * union and rounding are built. A rectangle with an infinite origin stands for "no rectangle": an
 * intersection without overlap gives it, and a union ignores it.
 */
#pragma once
// Geometry values in points (CGFloat is double). Point, Size, Rect and EdgeInsets are
// tiny aggregates and live together; AffineTransform has its own file.

#include <algorithm>
#include <cmath>

namespace platform::graphics {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
    Point operator*(double s) const { return {x * s, y * s}; }
    double distanceTo(const Point& o) const { return std::hypot(x - o.x, y - o.y); }
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
    Size operator*(double s) const { return {width * s, height * s}; }
    // Negative sides count as empty here, whereas Rect::isEmpty tests for exactly zero because a
    // rectangle with a negative size still covers an area.
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    static Rect zero() { return {}; }
    // Start from this when accumulating a union. Starting from zero() would pull the point (0, 0)
    // into the result.
    static Rect null() { return Rect(INFINITY, INFINITY, 0, 0); }

    // Compares the stored fields, not the area: Rect(10, 0, -10, 5) and Rect(0, 0, 10, 5) have the
    // same edges but are not equal.
    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // Standardised edges (negative sizes are allowed, as on the platform).
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    Point center() const { return {midX(), midY()}; }
    bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
    bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

    Rect standardized() const { return Rect(minX(), minY(), maxX() - minX(), maxY() - minY()); }
    // Half-open containment, as the platform tests points against rectangles.
    bool contains(Point p) const {
        return !isNull() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    bool contains(const Rect& r) const {
        if (isNull() || r.isNull()) return false;
        // Edges are inclusive here, unlike the point test, so a rectangle contains itself.
        return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
    }
    bool intersects(const Rect& r) const { return !intersection(r).isNull(); }
    Rect intersection(const Rect& r) const {
        if (isNull() || r.isNull()) return null();
        double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
        double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
        // The comparison is strict, so rectangles that merely touch give a zero-width or
        // zero-height result, not null: (0, 0, 10, 10) and (10, 0, 5, 5) give (10, 0, 0, 5), and
        // intersects() is true.
        if (x1 < x0 || y1 < y0) return null();
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    Rect unionWith(const Rect& r) const {
        if (isNull()) return r;
        if (r.isNull()) return *this;
        double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
        double x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    Rect insetBy(double dx, double dy) const {
        // The insets must move inwards from the real edges, hence the standardising: (10, 0, -10,
        // 4) inset by 1, 1 becomes (1, 1, 8, 2).
        Rect s = standardized();
        return Rect(s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy);
    }
    Rect inset(const EdgeInsets& e) const {
        return Rect(origin.x + e.left, origin.y + e.top, size.width - e.left - e.right,
                    size.height - e.top - e.bottom);
    }
    Rect offsetBy(double dx, double dy) const {
        return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
    }
    // Smallest rectangle with integral edges that contains this one.
    Rect integral() const {
        // Infinite edges would subtract to NaN sizes below.
        if (isNull()) return *this;
        double x0 = std::floor(minX()), y0 = std::floor(minY());
        // The edges are rounded, not the size: x 0.5 with width 1 spans 0 to 2, so the width
        // becomes 2.
        double x1 = std::ceil(maxX()), y1 = std::ceil(maxY());
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
};

} // namespace platform::graphics
