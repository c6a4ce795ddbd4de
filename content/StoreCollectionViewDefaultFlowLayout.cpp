/*
 * Snaps a proposed horizontal offset to the first item found under the left edge of the area that
 * would be visible.
 */
#include "content/StoreCollectionViewDefaultFlowLayout.h"

#include "platform/ui/CollectionView.h"

namespace tintora {

using platform::graphics::Point;
using platform::graphics::Rect;

Point StoreCollectionViewDefaultFlowLayout::targetContentOffsetForProposedContentOffset(Point p) const {
    auto* cv = collectionView();
    if (!cv) return p;
    const auto size = cv->bounds().size;
    // Snapping here could pull the strip back from its last item.
    if (p.x + size.width >= collectionViewContentSize().width) return p;
    const Rect visible(p.x, p.y, size.width, size.height);
    for (const auto& attributes : layoutAttributesForElementsInRect(visible)) {
        const Rect f = attributes.frame;
        if (!f.intersects(Rect(p.x, p.y, f.width(), f.height()))) continue;
        const double s = minimumLineSpacing;
        // Both results lie two spacings before an item. With spacing 10 and an item at 170, 150
        // wide, the middle is 245: a proposed 200 gives 150, while 250 gives 310, which is 20
        // before the next item at 330.
        const double x = p.x > f.x() + f.width() * 0.5 ? f.x() + f.width() - s : f.x() - 2 * s;
        return Point{x, p.y};
    }
    return p;
}

} // namespace tintora
