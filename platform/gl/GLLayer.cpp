/*
 * Keeps the last picture presented for a layer and tells a handler which part of the layer it
 * changed. Sizes run from points to pixels for allocation and back from pixels to points for the
 * handler. The storage size recorded at allocation is what a present's changed box is measured
 * against, so allocation comes first.
 */
#include "platform/gl/GLLayer.h"

#include <algorithm>

#include <cmath>
#include <limits>

namespace platform::gl {

namespace {
// The negated test also sends NaN to 0, and the clamp comes before the cast because converting an
// out-of-range double to int is undefined. 10.5 points at scale 1.5 is 15.75, giving 15.
int truncatedPixels(double points, double scale) {
    const double v = points * scale;
    if (!(v > 0)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}
} // namespace

std::shared_ptr<GLLayer> GLLayer::create() {
    return std::shared_ptr<GLLayer>(new GLLayer());
}

void GLLayer::setContentsScale(double scale) {
    if (std::isfinite(scale) && scale > 0) m_contentsScale = scale;
}

int GLLayer::pixelWidth() const {
    return truncatedPixels(m_bounds.size.width, m_contentsScale);
}
int GLLayer::pixelHeight() const {
    return truncatedPixels(m_bounds.size.height, m_contentsScale);
}

void GLLayer::storageAllocated(unsigned renderbuffer, int width, int height) {
    m_renderbuffer = renderbuffer;
    m_storageWidth = width;
    m_storageHeight = height;
}

void GLLayer::didPresent(graphics::ImagePtr image, const int* changed) {
    graphics::Rect part = graphics::Rect::null();
    if (changed && image && m_contentsScale > 0 && image->pixelHeight() == m_storageHeight) {
        // Widened by the reach of the filter that scales the picture onto the screen.
        constexpr int kFilterReach = 2;
        // With 100 x 100 storage at scale 2, the box {10, 20, 30, 40} spans x 8 to 42 and, flipped
        // to a top-left origin, y 38 to 82, so the part is (4, 19, 17, 22) in points.
        const double x0 = std::max(0, changed[0] - kFilterReach);
        const double x1 = std::min(m_storageWidth, changed[0] + std::max(0, changed[2]) + kFilterReach);
        const double top =
            std::max(0, m_storageHeight - (changed[1] + std::max(0, changed[3])) - kFilterReach);
        const double bottom = std::min(m_storageHeight, m_storageHeight - changed[1] + kFilterReach);
        // A box wholly outside the storage gives Rect(), kept apart from the null rectangle that
        // stands for the whole layer.
        part = x1 > x0 && bottom > top
                   ? graphics::Rect(x0 / m_contentsScale, top / m_contentsScale, (x1 - x0) / m_contentsScale,
                                    (bottom - top) / m_contentsScale)
                   : graphics::Rect();
    }
    // Picture and count are updated before the handler runs, so a handler that asks the layer sees
    // the new state.
    m_lastPresented = std::move(image);
    ++m_presentedCount;
    if (m_onPresented) m_onPresented(m_lastPresented, part);
}

} // namespace platform::gl
