#pragma once
// A loading indicator drawn with endless layer animations: dots copied around a circle,
// pulsing, turning and optionally cycling colours. Nothing shows until `setupAnimation`.

#include "platform/ui/View.h"

#include <vector>

namespace tintora {

class VRLoadingAnimationView : public platform::ui::View {
public:
    VRLoadingAnimationView(const platform::ui::Rect& frame, long type,
                           std::vector<platform::ui::Color> colors, platform::ui::Size size)
        : View(frame), type(type), colors(std::move(colors)), size(size) {}
    // As placed in an interface file: type 0, black, 40 × 40.
    static std::shared_ptr<VRLoadingAnimationView> initWithCoder(const platform::ui::Rect& frame) {
        return platform::ui::make<VRLoadingAnimationView>(
            frame, 0, std::vector<platform::ui::Color>{platform::ui::Color::black()},
            platform::ui::Size{40, 40});
    }
    static std::shared_ptr<VRLoadingAnimationView> initWithFrame(const platform::ui::Rect& frame, long type,
                                                                 std::vector<platform::ui::Color> colors,
                                                                 platform::ui::Size size) {
        return platform::ui::make<VRLoadingAnimationView>(frame, type, std::move(colors), size);
    }
    std::string className() const override { return "VRLoadingAnimationView"; }

    long type = 0;
    std::vector<platform::ui::Color> colors;
    platform::ui::Size size;

    // Clears what was drawn and draws the indicator of `type` (nothing for an unknown type).
    void setupAnimation();
};

} // namespace tintora
