#pragma once
// Where a collection view's cells and supplementary views go. A layout is attached to one
// collection view; `prepareLayout` runs after each invalidation before attributes are asked.

#include "platform/ui/CollectionViewLayoutAttributes.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

class CollectionView;

class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout() = default;
    CollectionView* collectionView() const { return m_collectionView; }

    virtual void prepareLayout() {}
    virtual graphics::Size collectionViewContentSize() const = 0;
    virtual std::vector<CollectionViewLayoutAttributes>
    layoutAttributesForElementsInRect(const graphics::Rect& rect) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForItemAtIndexPath(const IndexPath& ip) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForSupplementaryView(const std::string& kind, const IndexPath& ip) const {
        (void)kind, (void)ip;
        return std::nullopt;
    }
    virtual bool shouldInvalidateLayoutForBoundsChange(const graphics::Rect& newBounds) const;

    // Marks the layout stale; the collection view prepares it again before its next layout pass.
    void invalidateLayout();
    bool isValid() const { return m_valid; }

    // Reordering: where an item dragged to `position` (content coordinates) would go.
    // The default is the item under the finger in the same section, else `previous`.
    virtual IndexPath targetIndexPathForInteractivelyMovingItem(const IndexPath& previous,
                                                                graphics::Point position) const;
    // The moving item follows the finger, drawn above the others.
    virtual CollectionViewLayoutAttributes
    layoutAttributesForInteractivelyMovingItem(const IndexPath& ip, graphics::Point position) const;

private:
    friend class CollectionView;
    CollectionView* m_collectionView = nullptr;
    bool m_valid = false;
};

} // namespace platform::ui
