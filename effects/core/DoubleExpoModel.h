#pragma once
// The in-memory model of the double-exposure editor: the photo, its subject mask (subject
// dark), the photo drawn through the mask (the subject cut out) and the overlay photo with
// its placement and opacity. Nothing of it is stored.
//
// Placement units: `translation` is in canvas units in which the photo spans 2 on each axis
// (x right, y up); `scale` is a factor per axis; `rotation` is in radians, counter-clockwise on
// screen. Every photo is taken upright at scale 1.

#include "effects/core/ImageModel.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Image.h"

#include <memory>

namespace tintora {

class DoubleExpoModel {
public:
    static constexpr float kInitialOpacity = 0.8f;

    DoubleExpoModel(platform::graphics::ImagePtr originalImage, platform::graphics::ImagePtr maskImage,
                    platform::graphics::ImagePtr overlayImage);
    // The same from the photo's model made beforehand (of its `normalised` photo).
    DoubleExpoModel(std::shared_ptr<ImageModel> original, platform::graphics::ImagePtr maskImage,
                    platform::graphics::ImagePtr overlayImage);
    // The same with the overlay's model made beforehand too (of its `normalised` picture).
    DoubleExpoModel(std::shared_ptr<ImageModel> original, platform::graphics::ImagePtr maskImage,
                    std::shared_ptr<ImageModel> overlay);

    std::shared_ptr<ImageModel> originalImageModel;
    std::shared_ptr<ImageModel> maskedImageModel;
    std::shared_ptr<ImageModel> overlayImageModel;
    platform::graphics::ImagePtr maskImage;

    // The photo (upright, scale 1), or nothing.
    platform::graphics::ImagePtr originalImage() const {
        return originalImageModel ? originalImageModel->image : nullptr;
    }
    // Whether every part the canvas draws from is there (photo, subject and overlay textures).
    bool isComplete() const;
    platform::graphics::Size photoSize() const;

    // Rebuilds the subject cut-out from a new mask (any size; stretched over the photo).
    void setMask(const platform::graphics::ImagePtr& mask);
    // A new overlay picture; its placement and opacity stay. False (nothing changed) when no
    // texture can be made of it.
    bool replaceOverlay(const platform::graphics::ImagePtr& image);

    // The overlay scaled to fill the photo and centred.
    platform::graphics::Rect overlayFrame() const;
    // Scale, then rotation (minus `rotation` in the view's y-down space), then the shift.
    platform::graphics::AffineTransform overlayTransform() const;

    // Upright at scale 1: how every photo enters the editor.
    static platform::graphics::ImagePtr normalised(const platform::graphics::ImagePtr& image);
};

} // namespace tintora
