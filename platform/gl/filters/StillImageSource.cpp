/*
 * Turns one image into a frame for the filter chain, uploading pixels only when no kept texture
 * has the requested size. The render size set beforehand picks between two slots, one for the full
 * size and one for the latest reduced size. Both the size change and the drawing go through the
 * context's run, so a frame is made from a matching width and height.
 */
#include "platform/gl/filters/StillImageSource.h"

#include "platform/graphics/ImageUtils.h"

#include <algorithm>

namespace platform::gl {

std::shared_ptr<StillImageSource> StillImageSource::create(graphics::ImagePtr image) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return nullptr;
    return std::make_shared<StillImageSource>(std::move(image));
}

StillImageSource::StillImageSource(graphics::ImagePtr image) : m_image(std::move(image)) {
    if (m_image) {
        m_width = m_image->uprightPixelWidth();
        m_height = m_image->uprightPixelHeight();
    }
    m_renderWidth = m_width;
    m_renderHeight = m_height;
}

StillImageSource::~StillImageSource() {
    auto& context = FilterContext::shared();
    if (m_full) context.dispose(std::move(m_full));
    if (m_reduced) context.dispose(std::move(m_reduced));
}

void StillImageSource::setRenderSize(int width, int height) {
    FilterContext::shared().run([&] {
        if (width <= 0 || height <= 0) {
            m_renderWidth = m_width;
            m_renderHeight = m_height;
        } else {
            m_renderWidth = std::min(width, m_width);
            m_renderHeight = std::min(height, m_height);
        }
    });
}

std::shared_ptr<FilterFramebuffer> StillImageSource::frameForSize(int width, int height) {
    auto& context = FilterContext::shared();
    const bool full = width == m_width && height == m_height;
    // A reference, so the upload below lands in the member; a second reduced size replaces the
    // first.
    auto& slot = full ? m_full : m_reduced;
    if (slot && slot->width() == width && slot->height() == height) return slot;
    // Orientation is applied before resizing because the requested width and height are upright
    // sizes.
    graphics::ImagePtr pixels = graphics::ImageUtils::drawUpright(m_image);
    if (!full && pixels) pixels = graphics::ImageUtils::resize(pixels, width, height);
    if (!pixels) return nullptr;
    slot = context.uploadImage(pixels);
    return slot;
}

void StillImageSource::processImage() {
    FilterContext::shared().run([&] {
        if (!m_image || !FilterContext::shared().isAvailable()) return;
        auto frame = frameForSize(m_renderWidth, m_renderHeight);
        if (!frame) return;
        // The scale is render width over full width: 1000 of 4000 pixels gives 0.25.
        deliver({frame, static_cast<double>(m_renderWidth) / m_width, {}, nullptr});
    });
}

} // namespace platform::gl
