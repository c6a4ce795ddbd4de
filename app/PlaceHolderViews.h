#pragma once
// An empty, zero-height row of the landing list that keeps the gaps between panels.

#include "platform/ui/View.h"
#include "routing/LandingPanels.h"

namespace tintora {

class PlaceHolderViews : public platform::ui::View, public LandingPanels {
public:
    using View::View;
    static std::shared_ptr<PlaceHolderViews> create() { return platform::ui::make<PlaceHolderViews>(); }
    std::string className() const override { return "PlaceHolderViews"; }
    double aspectRatioOfThisView() const override { return 0; }
};

} // namespace tintora
