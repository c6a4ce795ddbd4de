#pragma once
// The last step into the split-colour editor (see EffectMaskRouter for the procedure).

#include "app/EffectMaskRouter.h"
#include "selectivecolor/FaceCheck.h"

namespace tintora {

class ColorSplitRouter : public EffectMaskRouter {
public:
    explicit ColorSplitRouter(RouterProtocolPtr next = nullptr)
        : EffectMaskRouter(std::move(next), "ColorSplitRouter") {
        // Made as the tool is tapped: the face detector loads while the user picks a photo.
        FaceCheck::prepare();
    }
    static std::shared_ptr<ColorSplitRouter> initWithNext(RouterProtocolPtr next) {
        return std::make_shared<ColorSplitRouter>(std::move(next));
    }
    std::string className() const override { return "ColorSplitRouter"; }
    bool requiresFace() const override { return true; }
    bool thresholdsMask() const override { return true; }

protected:
    // The photo, the subject cut-out and the canvas's two targets.
    int photoSizedTextures() const override { return 4; }
    platform::ui::ViewControllerPtr makeEditor(const platform::graphics::ImagePtr& image,
                                               const platform::graphics::ImagePtr& mask) override;
};

} // namespace tintora
