#pragma once
// The sticker store: every sticker on the canvas being edited, by its container's
// identifier. New stickers are sized from the canvas mask size and centred on the canvas.
// Main thread only.

#include "content/ArtworkModel.h"

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <map>
#include <memory>

namespace tintora {

class ArtworksController {
public:
    // A new sticker's longer side, as a share of the canvas mask's shorter side.
    static constexpr double kNewArtworkShare = 0.4;

    static ArtworksController& sharedInstance();
    void setCanvasSize(platform::graphics::Size size) { m_canvasSize = size; }
    void setCanvasMaskSize(platform::graphics::Size size) { m_canvasMaskSize = size; }

    // A new model (white, colour index 1, opacity 1) with its container, registered.
    ArtworkModelPtr addNewArtworkWithImage(const platform::graphics::ImagePtr& image, bool isColorable);
    // A container for a stored model (its image, content size and colourable flag);
    // the model is registered under the container's new identifier.
    void addArtWorkModelFromPrevState(const ArtworkModelPtr& model);
    ArtworkModelPtr findArtworkModelByID(std::int64_t identifier) const;
    void removeArtworkModel(std::int64_t identifier);
    // Removes every sticker container from its superview and empties the store.
    void removeAllArtworksModel();
    std::size_t count() const { return m_models.size(); }

    // The content size of a new sticker of `image` for a canvas mask of `mask`.
    static platform::graphics::Size newArtworkSize(const platform::graphics::ImagePtr& image,
                                                   platform::graphics::Size mask);

private:
    ArtworksController() = default;
    platform::graphics::Size m_canvasSize{300, 300};
    platform::graphics::Size m_canvasMaskSize{300, 300};
    std::map<std::int64_t, ArtworkModelPtr> m_models;
};

} // namespace tintora
