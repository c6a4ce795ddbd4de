#pragma once
// A sticker's container on a photo-edit canvas: the movable, resizable frame every overlay
// has, around the sticker's picture. A colourable sticker shows its chosen colour (or
// swatch pattern) through the picture's alpha, never the picture's own colours; any other
// shows its own pixels. Stickers have no double tap, may shrink to 50 points and grow to
// three times their size. The container owns its delegate (which holds the editor weakly).

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "ui/ResizeableContainerView.h"

#include <memory>

namespace tintora {

class ArtworksContainerView : public ResizeableContainerView {
public:
    using ResizeableContainerView::ResizeableContainerView;
    ~ArtworksContainerView() override;
    std::string className() const override { return "ArtworksContainerView"; }
    void didCreate() override;
    bool shouldEnableDoubleTapGesture() const override { return false; }

    static constexpr double kMinContentSize = 50;
    static constexpr double kMaxZoomScale = 3;

    // A sticker of `image` whose content view is exactly `contentSize` points.
    static std::shared_ptr<ArtworksContainerView>
    initWithStickerImage(const platform::graphics::ImagePtr& image, platform::graphics::Size contentSize,
                         bool isColorable);
    // The content drawn for a sticker at `size`: the picture, or the colour through its alpha.
    static platform::ui::ViewPtr makeArtworkContent(const platform::graphics::ImagePtr& image,
                                                    platform::graphics::Size size, bool isColorable,
                                                    const platform::graphics::Color& color);
    // The colourable rendering: `view` shows `color` where `image` (stretched to the view)
    // is opaque, in proportion to its alpha.
    static void addSublayerToView(platform::ui::View& view, const platform::graphics::ImagePtr& image,
                                  const platform::graphics::Color& color);

    // The fill a swatch gives a colourable sticker: the pattern of the packaged swatch image
    // of that name, or white when there is none.
    static platform::graphics::Color patternColorNamed(const std::string& imageName);

    bool isColorable = false;
    platform::graphics::ImagePtr stickerImage;
    platform::graphics::ImagePtr getStickerImage() const { return stickerImage; }
    // Recolours a colourable sticker; nothing for any other.
    void changeArtworkColor(const platform::graphics::Color& color);
    platform::graphics::Size contentViewSize() const;
    // Makes `delegate` the container's delegate and keeps it alive with the container.
    void setOwnedDelegate(const std::shared_ptr<ResizeableContainerViewDelegate>& delegate);

private:
    std::shared_ptr<ResizeableContainerViewDelegate> m_ownedDelegate;
};

using ArtworksContainerViewPtr = std::shared_ptr<ArtworksContainerView>;

} // namespace tintora
