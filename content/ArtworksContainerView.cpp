#include "content/ArtworksContainerView.h"

#include <algorithm>

namespace tintora {

using namespace platform::graphics;

Rect ArtworksContainerView::frame() const {
    double hw = boundsSize.width / 2, hh = boundsSize.height / 2;
    Point corners[4] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (auto& c : corners) {
        Point p{transform.a * c.x + transform.c * c.y + transform.tx,
                transform.b * c.x + transform.d * c.y + transform.ty};
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(center.x + minX, center.y + minY, maxX - minX, maxY - minY);
}

} // namespace tintora
