/*
 * Turns a cell's outline elements, whose coordinates are percentages, into one closed path at a
 * given size and offset. The path and the values it was built for are kept in the object, so a
 * repeated request returns without rebuilding. Both path getters hand out a reference to that same
 * member, so a later build with other values changes what earlier callers hold.
 */
#include "collage/CellInfo.h"

namespace tintora {

using platform::graphics::BezierPath;
using platform::graphics::Point;
using platform::graphics::Rect;

std::shared_ptr<SinglePath> CellInfo::getSinglePathByIndex(std::int64_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= arrMultiplePath.size()) return nullptr;
    return arrMultiplePath[static_cast<std::size_t>(index)];
}

const BezierPath& CellInfo::getBezierPathForWidth(std::int32_t w, std::int32_t h, double tx, double ty) {
    if (m_built && m_iPreWidth == w && m_iPreHeight == h && m_preTx == tx && m_preTy == ty) return m_bezPath;
    m_bezPath.removeAll();
    m_built = true;
    m_iPreWidth = w;
    m_iPreHeight = h;
    m_preTx = tx;
    m_preTy = ty;
    // Percent to points: with w = 200 and tx = 10, an x of 50 becomes 50 / 100 * 200 + 10 = 110.
    auto map = [&](Point p) { return Point{p.x / 100.0 * w + tx, p.y / 100.0 * h + ty}; };
    bool first = true;
    for (const auto& element : arrMultiplePath) {
        if (!element) continue;
        const auto& pts = element->arrPoints;
        switch (element->pathType) {
        case ShapePathTypeLine:
            // This break leaves only the switch: an element with too few points is skipped and
            // `first` stays set, so the next usable one still moves the pen.
            if (pts.size() < 2) break;
            if (first) m_bezPath.moveTo(map(pts[0]));
            m_bezPath.lineTo(map(pts[1]));
            first = false;
            break;
        case ShapePathTypeCurve:
            if (pts.size() < 4) break;
            if (first) m_bezPath.moveTo(map(pts[0]));
            m_bezPath.curveTo(map(pts[1]), map(pts[2]), map(pts[3]));
            first = false;
            break;
        case ShapePathTypeQuadCurve:
            if (pts.size() < 3) break;
            if (first) m_bezPath.moveTo(map(pts[0]));
            m_bezPath.quadTo(map(pts[1]), map(pts[2]));
            first = false;
            break;
        case ShapePathTypeArc: {
            const Rect& r = element->circleRect;
            m_bezPath = BezierPath::ovalInRect(Rect(r.x() / 100.0 * w + tx, r.y() / 100.0 * h + ty,
                                                    r.width() / 100.0 * w, r.height() / 100.0 * h));
            break;
        }
        default:
            break;
        }
    }
    m_bezPath.close();
    return m_bezPath;
}

const BezierPath& CellInfo::getBezierPath() {
    // Once any outline exists it is returned at whatever size it was last built for, not at 100 ×
    // 100.
    if (!m_built) return getBezierPathForWidth(100, 100, 0, 0);
    return m_bezPath;
}

} // namespace tintora
