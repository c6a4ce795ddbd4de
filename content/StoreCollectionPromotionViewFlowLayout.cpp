/*
 * Turns the direction of a flick into a new currentIndex and that index into a resting offset, so
 * the distance of the proposed offset does not decide the card. currentIndex carries over from one
 * flick to the next until prepareLayout sets it back to 0.
 */
#include "content/StoreCollectionPromotionViewFlowLayout.h"

#include "platform/ui/CollectionView.h"

#include <cmath>

namespace tintora {

using platform::graphics::Point;

void StoreCollectionPromotionViewFlowLayout::prepareLayout() {
    CollectionViewFlowLayout::prepareLayout();
    currentIndex = 0;
    if (auto* cv = collectionView()) cv->decelerationRate = 0.99;
}

long StoreCollectionPromotionViewFlowLayout::nextIndex(long current, double vx, long count, double stripWidth,
                                                       double cardWidth) {
    if (vx > 0) {
        const long perScreen = cardWidth > 0 ? long(std::floor(stripWidth / cardWidth)) : 1;
        const long next = current + 1;
        // With 5 cards of 150 in a strip of 320, perScreen is 2 and the limit is 4: from card 2 a
        // flick reaches 3, and from 3 it stays, as cards 3 and 4 fill the last screen.
        return next >= count - perScreen + 1 ? current : next;
    }
    if (vx < 0) return current > 0 ? current - 1 : current;
    return current;
}

Point StoreCollectionPromotionViewFlowLayout::targetContentOffsetForProposedContentOffset(Point proposed,
                                                                                          Point velocity) {
    auto* cv = collectionView();
    if (!cv) return proposed;
    const long count = cv->numberOfItemsInSection(0);
    if (count <= 0) return proposed;
    auto first = layoutAttributesForItemAtIndexPath(platform::ui::IndexPath(0, 0));
    const double cardWidth = first ? first->frame.width() : 0;
    currentIndex = nextIndex(currentIndex, velocity.x, count, cv->bounds().width(), cardWidth);
    // The first card rests at minus the left inset, which keeps the inset visible.
    if (currentIndex == 0) return Point{-cv->contentInset().left, proposed.y};
    auto card = layoutAttributesForItemAtIndexPath(platform::ui::IndexPath(0, int(currentIndex)));
    if (!card) return proposed;
    // Stopping two spacings before the card leaves a sliver of the previous one in view.
    return Point{card->frame.x() - 2 * minimumLineSpacing, proposed.y};
}

} // namespace tintora
