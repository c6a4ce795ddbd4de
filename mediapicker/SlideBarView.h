#pragma once
// The blurred band behind the album slide bar.

#include "platform/ui/VisualEffectView.h"

namespace mediapicker {

class SlideBarView : public platform::ui::VisualEffectView {
public:
    using VisualEffectView::VisualEffectView;
    std::string className() const override { return "SlideBarView"; }
    void didCreate() override {
        VisualEffectView::didCreate();
        applyAutoLayout();
    }
    void applyAutoLayout() {}
};

} // namespace mediapicker
