/*
 * Base behaviour shared by layouts: when to become stale, and where a dragged item goes. The
 * dragging methods rest on the subclass's attribute queries, so they need a prepared layout.
 */
#include "platform/ui/CollectionViewLayout.h"

#include "platform/ui/CollectionView.h"

namespace platform::ui {

bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const graphics::Rect& newBounds) const {
    if (!m_collectionView) return false;
    // A change of origin alone keeps the layout; only a new size makes it stale.
    return newBounds.size != m_collectionView->bounds().size;
}

void CollectionViewLayout::invalidateLayout() {
    m_valid = false;
    if (m_collectionView) m_collectionView->setNeedsLayout();
}

IndexPath CollectionViewLayout::targetIndexPathForInteractivelyMovingItem(const IndexPath& previous,
                                                                          graphics::Point position) const {
    // Searches a 2 by 2 square around the point, then narrows the hits with an exact containment
    // test.
    for (auto& a : layoutAttributesForElementsInRect(graphics::Rect(position.x - 1, position.y - 1, 2, 2))) {
        if (a.isCell() && a.indexPath.section == previous.section && a.frame.contains(position))
            return a.indexPath;
    }
    return previous;
}

CollectionViewLayoutAttributes
CollectionViewLayout::layoutAttributesForInteractivelyMovingItem(const IndexPath& ip,
                                                                 graphics::Point position) const {
    CollectionViewLayoutAttributes a;
    if (auto base = layoutAttributesForItemAtIndexPath(ip)) a = *base;
    a.indexPath = ip;
    // Centres the item on the position: a 50 by 50 item at (100, 100) gets origin (75, 75).
    a.frame = graphics::Rect(position.x - a.frame.width() / 2, position.y - a.frame.height() / 2,
                             a.frame.width(), a.frame.height());
    a.zIndex = 1000;
    return a;
}

} // namespace platform::ui
