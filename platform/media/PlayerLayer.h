#pragma once
// What a view needs to show a player: the player, how the video fills the bounds (video
// gravity), the rectangle the video occupies and the picture to draw there. It does not
// draw; the view that owns it does.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/media/Player.h"

#include <memory>
#include <string>

namespace platform::media {

enum class VideoGravity { ResizeAspect, ResizeAspectFill, Resize };

class PlayerLayer {
public:
    static constexpr const char* gravityResizeAspect = "AVLayerVideoGravityResizeAspect";
    static constexpr const char* gravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
    static constexpr const char* gravityResize = "AVLayerVideoGravityResize";

    static std::shared_ptr<PlayerLayer> create(std::shared_ptr<Player> player = nullptr);

    const std::shared_ptr<Player>& player() const { return m_player; }
    void setPlayer(std::shared_ptr<Player> player) { m_player = std::move(player); }

    VideoGravity videoGravity() const { return m_gravity; }
    void setVideoGravity(VideoGravity gravity) { m_gravity = gravity; }
    // By the gravity's name; an unknown name changes nothing and answers false.
    bool setVideoGravity(const std::string& name);
    std::string videoGravityName() const;

    const graphics::Rect& bounds() const { return m_bounds; }
    void setBounds(const graphics::Rect& bounds) { m_bounds = bounds; }

    // Where the current item's video appears in the bounds; zero without a ready video.
    graphics::Rect videoRect() const;
    // The rectangle a picture of `videoSize` takes in `bounds` under `gravity` (centred;
    // fill may overflow the bounds). Zero for an empty size.
    static graphics::Rect videoRect(graphics::Size videoSize, const graphics::Rect& bounds,
                                    VideoGravity gravity);

    // True once the current item is ready and has a picture to show.
    bool isReadyForDisplay() const;
    // The picture to draw into videoRect(): the player's current frame, upright.
    graphics::ImagePtr currentFrame() const;

private:
    PlayerLayer() = default;
    std::shared_ptr<Player> m_player;
    VideoGravity m_gravity = VideoGravity::ResizeAspect;
    graphics::Rect m_bounds;
};

} // namespace platform::media
