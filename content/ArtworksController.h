#pragma once
// The sticker store: every sticker on the canvas being edited, by its container's
// identifier, and the factory of their containers. New stickers are sized from the
// canvas mask size and centred on the canvas. Main thread only.

#include "content/ArtworkModel.h"

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace tintora {

class ArtworksController {
public:
    static ArtworksController& sharedInstance();
    void setCanvasSize(platform::graphics::Size size) { m_canvasSize = size; }
    void setCanvasMaskSize(platform::graphics::Size size) { m_canvasMaskSize = size; }
    platform::graphics::Size canvasSize() const { return m_canvasSize; }
    platform::graphics::Size canvasMaskSize() const { return m_canvasMaskSize; }

    // A new model (white, colour index 1, opacity 1) with its container, registered.
    ArtworkModelPtr addNewArtworkWithImage(const platform::graphics::ImagePtr& image, bool isColorable);
    // A container for a stored model (its image, content size and colourable flag);
    // the model is registered under the container's new identifier.
    void addArtWorkModelFromPrevState(const ArtworkModelPtr& model);
    // A colourable sticker of the packaged image named `exportName`.
    ArtworkModelPtr addNewArtworkWithArtworksName(const std::string& name, const std::string& exportName);
    ArtworkModelPtr findArtworkModelByID(std::int64_t identifier) const;
    // Takes the sticker's container off the canvas and forgets the sticker.
    void removeArtworksModelById(std::int64_t identifier);
    // Removes every sticker container from its superview and empties the store.
    void removeAllArtworksModel();
    // The sticker placed or restored most recently, or nullptr: the one the user most
    // likely wants next after deleting another.
    ArtworkModelPtr findAvailableArtworkModel() const;
    std::size_t count() const { return m_models.size(); }
    const std::map<std::int64_t, ArtworkModelPtr>& dictArtworksModel() const { return m_models; }

    // The content size of a new sticker of an image of `image` points for a canvas mask of
    // `mask`: fitted into half the mask's width (a third on a pad) by half its height.
    static platform::graphics::Size newArtworkSize(platform::graphics::Size image,
                                                   platform::graphics::Size mask, bool pad);

private:
    ArtworksController() = default;
    void registerModel(const ArtworkModelPtr& model);
    platform::graphics::Size m_canvasSize;
    platform::graphics::Size m_canvasMaskSize;
    std::map<std::int64_t, ArtworkModelPtr> m_models;
    std::map<std::int64_t, std::uint64_t> m_placedOrder;
    std::uint64_t m_nextOrder = 0;
};

} // namespace tintora
