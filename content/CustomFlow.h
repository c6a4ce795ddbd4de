#pragma once
// The home content strip's layout: one card per swipe. A swipe moves `currentIndex` one
// card on (never past the last card that can fill the strip) or back (never before the
// first), and the strip comes to rest with that card at its left edge.

#include "platform/ui/CollectionViewFlowLayout.h"

#include <memory>

namespace tintora {

class CustomFlow : public platform::ui::CollectionViewFlowLayout {
public:
    static constexpr double kFastDecelerationRate = 0.99;

    static std::shared_ptr<CustomFlow> create() { return std::make_shared<CustomFlow>(); }
    void prepareLayout() override;
    // Where a drag that ends with `velocity` (points per second) comes to rest.
    platform::graphics::Point targetContentOffsetForProposedContentOffset(platform::graphics::Point proposed,
                                                                          platform::graphics::Point velocity);

    long currentIndex = 0;
};

} // namespace tintora
