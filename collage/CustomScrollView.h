#pragma once
// The scroll view of a shape cell: its pan runs together with other gestures (the cell's
// pinch, the canvas's tap and long press).

#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ScrollView.h"

namespace tintora {

class CustomScrollView : public platform::ui::ScrollView, public platform::ui::GestureRecognizerDelegate {
public:
    using ScrollView::ScrollView;
    static std::shared_ptr<CustomScrollView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<CustomScrollView>(frame);
    }
    std::string className() const override { return "CustomScrollView"; }
    void didCreate() override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        platform::ui::GestureRecognizer* g, platform::ui::GestureRecognizer* other) override;
};

} // namespace tintora
