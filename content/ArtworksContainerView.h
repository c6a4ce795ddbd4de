#pragma once
// A sticker's container on a photo-edit canvas: the movable, resizable frame every overlay
// has, around the sticker's picture. A colourable sticker is drawn in its chosen colour
// through the picture's alpha; any other shows its own pixels.

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "ui/ResizeableContainerView.h"

#include <memory>

namespace tintora {

class ArtworksContainerView : public ResizeableContainerView {
public:
    using ResizeableContainerView::ResizeableContainerView;
    std::string className() const override { return "ArtworksContainerView"; }
    void didCreate() override;

    // A container for `image` whose content is `contentSize` points.
    static std::shared_ptr<ArtworksContainerView>
    create(const platform::graphics::ImagePtr& image, platform::graphics::Size contentSize, bool isColorable);
    // The content drawn for a sticker at `size`: the picture, or the colour through its alpha.
    static platform::ui::ViewPtr makeArtworkContent(const platform::graphics::ImagePtr& image,
                                                    platform::graphics::Size size, bool isColorable,
                                                    const platform::graphics::Color& color);

    bool isColorable = false;
    // Recolours a colourable sticker; nothing for any other.
    void changeArtworkColor(const platform::graphics::Color& color);
    platform::graphics::Size contentViewSize() const;
};

using ArtworksContainerViewPtr = std::shared_ptr<ArtworksContainerView>;

} // namespace tintora
