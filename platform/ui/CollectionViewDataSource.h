/*
 * An implementer must supply the item count of a section and the cell for an index path. The
 * remaining methods have defaults that describe one section with no supplementary views and items
 * that may not be moved.
 */
#pragma once
// Where a collection view gets its sections, items, cells and supplementary views.

#include "platform/ui/IndexPath.h"

#include <memory>
#include <string>

namespace platform::ui {

class CollectionView;
class CollectionViewCell;
class CollectionReusableView;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSectionsInCollectionView(CollectionView* cv) {
        (void)cv;
        return 1;
    }
    virtual int collectionViewNumberOfItemsInSection(CollectionView* cv, int section) = 0;
    // Usually `cv->dequeueReusableCell(identifier, indexPath)` configured for the item.
    virtual std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView* cv,
                                                                                     const IndexPath& ip) = 0;
    // CollectionViewFlowLayout reserves header and footer room from their sizes alone, so a source
    // used with such sizes should override this too.
    virtual std::shared_ptr<CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(CollectionView* cv, const std::string& kind,
                                                    const IndexPath& ip) {
        (void)cv, (void)kind, (void)ip;
        return nullptr;
    }
    // A source that answers true should also override the move method below, whose default changes
    // no data.
    virtual bool collectionViewCanMoveItemAtIndexPath(CollectionView* cv, const IndexPath& ip) {
        (void)cv, (void)ip;
        return false;
    }
    virtual void collectionViewMoveItemAtIndexPath(CollectionView* cv, const IndexPath& from,
                                                   const IndexPath& to) {
        (void)cv, (void)from, (void)to;
    }
};

} // namespace platform::ui
