/*
 * Chooses where a drag comes to rest from the direction of its velocity and the stored
 * currentIndex, not from the proposed x. A velocity of zero keeps the current card.
 */
#include "content/CustomFlow.h"

#include "platform/ui/CollectionView.h"

#include <cmath>

namespace tintora {

using platform::graphics::Point;

void CustomFlow::prepareLayout() {
    CollectionViewFlowLayout::prepareLayout();
    currentIndex = 0;
    if (auto cv = collectionView()) cv->decelerationRate = kFastDecelerationRate;
}

Point CustomFlow::targetContentOffsetForProposedContentOffset(Point proposed, Point velocity) {
    auto cv = collectionView();
    if (!cv) return proposed;
    const long count = cv->numberOfSections() > 0 ? cv->numberOfItemsInSection(0) : 0;
    if (velocity.x > 0) {
        ++currentIndex;
        const long fit = itemSize.width > 0 ? long(std::floor(cv->bounds().width() / itemSize.width)) : 1;
        // Takes the step back once the remaining cards would no longer fill the strip. With 10
        // cards of width 100 in a width of 320, fit is 3 and the index stops at 7.
        if (currentIndex >= count - fit + 1) --currentIndex;
    } else if (velocity.x < 0) {
        if (currentIndex > 0) --currentIndex;
    }
    if (currentIndex <= 0 || count == 0) return {-cv->contentInset().left, proposed.y};
    auto attributes = cv->layoutAttributesForItemAtIndexPath(platform::ui::IndexPath(0, int(currentIndex)));
    const double x =
        attributes ? attributes->frame.origin.x : currentIndex * (itemSize.width + minimumLineSpacing);
    return {x - 2 * minimumLineSpacing, proposed.y};
}

} // namespace tintora
