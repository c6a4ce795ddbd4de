/*
 * Every method has a default body, so an implementer overrides just the ones it needs. The
 * questions return true and the notifications do nothing. Each call names the collection view it
 * concerns, so one delegate can serve several and tell them apart.
 */
#pragma once
// What a collection view asks and tells about highlighting, selection and display.
// `should...` answers default to yes.

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <memory>

namespace platform::ui {

class CollectionView;
class CollectionViewCell;
class CollectionReusableView;

// Deriving from ScrollViewDelegate lets one object receive both the scrolling and the item
// callbacks.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool collectionViewShouldHighlightItemAtIndexPath(CollectionView* cv, const IndexPath& ip) {
        (void)cv, (void)ip;
        return true;
    }
    virtual void collectionViewDidHighlightItemAtIndexPath(CollectionView* cv, const IndexPath& ip) {
        (void)cv, (void)ip;
    }
    virtual void collectionViewDidUnhighlightItemAtIndexPath(CollectionView* cv, const IndexPath& ip) {
        (void)cv, (void)ip;
    }
    virtual bool collectionViewShouldSelectItemAtIndexPath(CollectionView* cv, const IndexPath& ip) {
        (void)cv, (void)ip;
        return true;
    }
    // Asked separately from selecting, so an implementer can allow an item to be selected and
    // still refuse to have it deselected.
    virtual bool collectionViewShouldDeselectItemAtIndexPath(CollectionView* cv, const IndexPath& ip) {
        (void)cv, (void)ip;
        return true;
    }
    virtual void collectionViewDidSelectItemAtIndexPath(CollectionView* cv, const IndexPath& ip) {
        (void)cv, (void)ip;
    }
    virtual void collectionViewDidDeselectItemAtIndexPath(CollectionView* cv, const IndexPath& ip) {
        (void)cv, (void)ip;
    }
    // The cell comes as a raw pointer that carries no ownership; code that keeps it past the call
    // needs its own way to know it still exists.
    virtual void collectionViewWillDisplayCell(CollectionView* cv, CollectionViewCell* cell,
                                               const IndexPath& ip) {
        (void)cv, (void)cell, (void)ip;
    }
    virtual void collectionViewDidEndDisplayingCell(CollectionView* cv, CollectionViewCell* cell,
                                                    const IndexPath& ip) {
        (void)cv, (void)cell, (void)ip;
    }
    virtual void collectionViewWillDisplaySupplementaryView(CollectionView* cv, CollectionReusableView* view,
                                                            const std::string& kind, const IndexPath& ip) {
        (void)cv, (void)view, (void)kind, (void)ip;
    }
};

} // namespace platform::ui
