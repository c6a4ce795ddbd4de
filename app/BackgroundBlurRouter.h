#pragma once
// The last step into the background-blur editor (see EffectMaskRouter for the procedure).

#include "app/EffectMaskRouter.h"

namespace tintora {

class BackgroundBlurRouter : public EffectMaskRouter {
public:
    explicit BackgroundBlurRouter(RouterProtocolPtr next = nullptr)
        : EffectMaskRouter(std::move(next), "BackgroundBlurRouter") {}
    static std::shared_ptr<BackgroundBlurRouter> initWithNext(RouterProtocolPtr next) {
        return std::make_shared<BackgroundBlurRouter>(std::move(next));
    }
    std::string className() const override { return "BackgroundBlurRouter"; }
    bool requiresFace() const override { return false; }
    bool thresholdsMask() const override { return true; }

protected:
    // The photo, the mask and the composed picture; the blur's own target.
    int photoSizedTextures() const override { return 3; }
    int photoSizedRgbaTextures() const override { return 1; }
    platform::ui::ViewControllerPtr makeEditor(const platform::graphics::ImagePtr& image,
                                               const platform::graphics::ImagePtr& mask) override;
};

} // namespace tintora
