/*
 * Lets a delegate vary a flow layout's metrics by section or item.
 * CollectionViewFlowLayout::prepareLayout finds it by a dynamic cast of the collection view's
 * delegate and stores frames computed from the answers. A changed answer therefore shows only
 * after the layout is prepared again.
 */
#pragma once
// Per-section and per-item answers for a flow layout; nullopt keeps the layout's property.

#include "platform/graphics/Geometry.h"
#include "platform/ui/CollectionViewDelegate.h"

#include <optional>

namespace platform::ui {

class CollectionViewLayout;

class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    // Asked once per item on each prepare, so it should be cheap. An item longer than the line
    // gets a line of its own.
    virtual std::optional<graphics::Size>
    collectionViewLayoutSizeForItemAtIndexPath(CollectionView* cv, CollectionViewLayout* layout,
                                               const IndexPath& ip) {
        (void)cv, (void)layout, (void)ip;
        return std::nullopt;
    }
    virtual std::optional<graphics::EdgeInsets>
    collectionViewLayoutInsetForSectionAtIndex(CollectionView* cv, CollectionViewLayout* layout,
                                               int section) {
        (void)cv, (void)layout, (void)section;
        return std::nullopt;
    }
    virtual std::optional<double>
    collectionViewLayoutMinimumLineSpacingForSectionAtIndex(CollectionView* cv, CollectionViewLayout* layout,
                                                            int section) {
        (void)cv, (void)layout, (void)section;
        return std::nullopt;
    }
    // This is a lower bound that decides how many items fit; full lines are then spread wider.
    virtual std::optional<double>
    collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(CollectionView* cv,
                                                                 CollectionViewLayout* layout, int section) {
        (void)cv, (void)layout, (void)section;
        return std::nullopt;
    }
    // Only the extent along the scroll direction counts, since headers span the whole cross
    // extent; zero there means no header.
    virtual std::optional<graphics::Size>
    collectionViewLayoutReferenceSizeForHeaderInSection(CollectionView* cv, CollectionViewLayout* layout,
                                                        int section) {
        (void)cv, (void)layout, (void)section;
        return std::nullopt;
    }
    virtual std::optional<graphics::Size>
    collectionViewLayoutReferenceSizeForFooterInSection(CollectionView* cv, CollectionViewLayout* layout,
                                                        int section) {
        (void)cv, (void)layout, (void)section;
        return std::nullopt;
    }
};

} // namespace platform::ui
