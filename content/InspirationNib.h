/*
 * Declares a view that builds its content in didCreate() and reports its proportions through the
 * LandingPanels interface.
 */
#pragma once
// The landing panel that holds the inspirations strip, under a "Get Inspired" heading.

#include "content/InspirationCollectionView.h"
#include "platform/ui/View.h"
#include "routing/LandingPanels.h"

namespace tintora {

class InspirationNib : public platform::ui::View, public LandingPanels {
public:
    static constexpr double kAspectRatio = 0.5107033639143731; // 167/327

    // The default frame has the proportions of kAspectRatio.
    InspirationNib() : View(platform::ui::Rect(0, 0, 327, 167)) {}
    explicit InspirationNib(const platform::ui::Rect& frame) : View(frame) {}
    static std::shared_ptr<InspirationNib> create() { return platform::ui::make<InspirationNib>(); }
    std::string className() const override { return "InspirationNib"; }
    void didCreate() override;

    // Height over width: a panel 654 wide would be 654 * 167 / 327 = 334 high.
    double aspectRatioOfThisView() const override { return kAspectRatio; }

    // Null until didCreate() has run.
    std::shared_ptr<InspirationCollectionView> inspirationCV;
};

} // namespace tintora
