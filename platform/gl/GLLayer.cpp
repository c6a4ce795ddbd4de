#include "platform/gl/GLLayer.h"

#include <cmath>
#include <limits>

namespace platform::gl {

namespace {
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

void GLLayer::didPresent(graphics::ImagePtr image) {
    m_lastPresented = std::move(image);
    ++m_presentedCount;
    if (m_onPresented) m_onPresented(m_lastPresented);
}

} // namespace platform::gl
