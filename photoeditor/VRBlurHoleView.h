#pragma once
// The dark surround of the crop tool with a hole where the crop rectangle is. The
// surround is the platform's blur stand-in (a dark translucent fill); the hole is an
// even-odd mask of the bounds minus the given outline. It never takes touches.

#include "platform/graphics/BezierPath.h"
#include "platform/ui/VisualEffectView.h"

namespace tintora {

class VRBlurHoleView : public platform::ui::VisualEffectView {
public:
    VRBlurHoleView(const platform::ui::Rect& frame, const platform::ui::Rect& hole,
                   platform::ui::BlurEffectStyle style);
    static std::shared_ptr<VRBlurHoleView> initWithFrame(const platform::ui::Rect& frame,
                                                         const platform::ui::Rect& hole,
                                                         platform::ui::BlurEffectStyle style) {
        return platform::ui::make<VRBlurHoleView>(frame, hole, style);
    }
    std::string className() const override { return "VRBlurHoleView"; }
    void didCreate() override;

    platform::ui::Rect rectHoleFrame;
    // The hole: `path` (own coordinates) cut out of the bounds by the even-odd rule.
    void createHoleToRect(const platform::ui::Rect& rect);
    void createHoleToCroppedPath(const platform::graphics::BezierPath& path);
    // Whether the surround shows at `p` (own coordinates).
    bool coversPoint(platform::ui::Point p) const;
};

} // namespace tintora
