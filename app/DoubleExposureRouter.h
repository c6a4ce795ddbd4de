#pragma once
// The last step into the double-exposure editor (see EffectMaskRouter for the procedure).

#include "app/EffectMaskRouter.h"
#include "selectivecolor/FaceCheck.h"

namespace tintora {

class DoubleExposureRouter : public EffectMaskRouter {
public:
    explicit DoubleExposureRouter(RouterProtocolPtr next = nullptr)
        : EffectMaskRouter(std::move(next), "DoubleExposureRouter") {
        // Made as the tool is tapped: the face detector and the overlay strip's first pictures
        // load while the user picks a photo.
        FaceCheck::prepare();
        loadOverlayStripAhead();
    }
    static std::shared_ptr<DoubleExposureRouter> initWithNext(RouterProtocolPtr next) {
        return std::make_shared<DoubleExposureRouter>(std::move(next));
    }
    std::string className() const override { return "DoubleExposureRouter"; }
    bool requiresFace() const override { return true; }
    bool thresholdsMask() const override { return true; }

protected:
    static void loadOverlayStripAhead();
    // The overlay the editor starts with, read while the mask is made, and its model (texture
    // and thumbnail) made on the main thread then.
    void prepareInBackground() override;
    void finishPreparation() override;
    // The photo, the subject cut-out and the canvas's three targets.
    int photoSizedTextures() const override { return 5; }
    platform::graphics::ImagePtr editorPhoto(const platform::graphics::ImagePtr& image) const override;
    platform::ui::ViewControllerPtr makeEditor(const platform::graphics::ImagePtr& image,
                                               const platform::graphics::ImagePtr& mask) override;

private:
    // The editor's starting overlay (the first packaged one), as read in the background.
    static constexpr long kStartOverlayIndex = 1;
    platform::graphics::ImagePtr m_startOverlay;
    std::shared_ptr<ImageModel> m_startOverlayModel;
};

} // namespace tintora
