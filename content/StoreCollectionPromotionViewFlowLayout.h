#pragma once
// The promotion strip's layout: pages card by card. A flick towards later cards moves one
// card on, but never past the last full screen of cards; a flick back moves one card back
// while there is one; without horizontal velocity the strip stays. Every layout
// preparation starts again at the first card.

#include "platform/ui/CollectionViewFlowLayout.h"

namespace tintora {

class StoreCollectionPromotionViewFlowLayout : public platform::ui::CollectionViewFlowLayout {
public:
    static std::shared_ptr<StoreCollectionPromotionViewFlowLayout> create() {
        return std::make_shared<StoreCollectionPromotionViewFlowLayout>();
    }
    void prepareLayout() override;
    platform::graphics::Point targetContentOffsetForProposedContentOffset(platform::graphics::Point proposed,
                                                                          platform::graphics::Point velocity);
    // The card index a flick from `current` settles on, with `count` cards of `cardWidth`
    // in a strip `stripWidth` wide.
    static long nextIndex(long current, double velocityX, long count, double stripWidth, double cardWidth);
    long currentIndex = 0;
};

} // namespace tintora
