/*
 * Works out where a player's video goes inside a view's bounds and hands on the picture for that
 * place. The answers are computed from the player's current item at each call, so a replaced item
 * or changed bounds show at the next query.
 */
#include "platform/media/PlayerLayer.h"

#include <algorithm>

namespace platform::media {

std::shared_ptr<PlayerLayer> PlayerLayer::create(std::shared_ptr<Player> player) {
    std::shared_ptr<PlayerLayer> layer(new PlayerLayer());
    layer->m_player = std::move(player);
    return layer;
}

bool PlayerLayer::setVideoGravity(const std::string& name) {
    if (name == gravityResizeAspect)
        m_gravity = VideoGravity::ResizeAspect;
    else if (name == gravityResizeAspectFill)
        m_gravity = VideoGravity::ResizeAspectFill;
    else if (name == gravityResize)
        m_gravity = VideoGravity::Resize;
    else
        return false;
    return true;
}

std::string PlayerLayer::videoGravityName() const {
    switch (m_gravity) {
    case VideoGravity::ResizeAspectFill:
        return gravityResizeAspectFill;
    case VideoGravity::Resize:
        return gravityResize;
    default:
        return gravityResizeAspect;
    }
}

graphics::Rect PlayerLayer::videoRect(graphics::Size videoSize, const graphics::Rect& bounds,
                                      VideoGravity gravity) {
    // An empty size has to leave here, before its sides are used as divisors.
    if (videoSize.isEmpty() || bounds.isNull()) return graphics::Rect::zero();
    graphics::Rect b = bounds.standardized();
    if (gravity == VideoGravity::Resize) return b;
    double sx = b.width() / videoSize.width, sy = b.height() / videoSize.height;
    // The smaller scale shows the whole picture, the larger covers the bounds. A 1920×1080 video
    // in 400×400 has scales of about 0.208 and 0.370, so aspect gives 400×225 and fill about
    // 711×400, hanging over by some 156 on the left and on the right.
    double s = gravity == VideoGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
    double w = videoSize.width * s, h = videoSize.height * s;
    return graphics::Rect(b.midX() - w / 2, b.midY() - h / 2, w, h);
}

bool PlayerLayer::isReadyForDisplay() const {
    if (!m_player || !m_player->currentItem()) return false;
    const auto& item = m_player->currentItem();
    return item->status() == PlayerItem::Status::ReadyToPlay && item->hasVideo();
}

graphics::Rect PlayerLayer::videoRect() const {
    // An item with only sound also answers zero, even when it is ready to play.
    if (!isReadyForDisplay()) return graphics::Rect::zero();
    return videoRect(m_player->currentItem()->presentationSize(), m_bounds, m_gravity);
}

graphics::ImagePtr PlayerLayer::currentFrame() const {
    return m_player ? m_player->currentFrameImage() : nullptr;
}

} // namespace platform::media
