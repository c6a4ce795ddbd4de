#pragma once
// The loupe of the mask editor: a 108-point square with curved corners and a white border,
// showing a transparency pattern, the enlarged picture around the brush and a round centre
// marker the size of the brush's footprint.

#include "effects/core/MagnifyingMetalView.h"
#include "platform/ui/View.h"

#include <memory>

namespace tintora {

class MagnifyingView : public platform::ui::View {
public:
    using View::View;
    std::string className() const override { return "MagnifyingView"; }
    void didCreate() override;

    std::shared_ptr<MagnifyingMetalView> drawingView;
    platform::ui::ViewPtr centreMarker;

    void setup();
    void layoutSubviews() override;
};

} // namespace tintora
