#pragma once
// The item grid's layout: a horizontal flow that comes to rest on an item edge. A fling
// that ends past an item's middle rests with the next item 2 x spacing from the left
// edge; near the end of the content the proposed offset stands, so the end stays
// reachable.

#include "platform/ui/CollectionViewFlowLayout.h"

namespace tintora {

class StoreCollectionViewDefaultFlowLayout : public platform::ui::CollectionViewFlowLayout {
public:
    static std::shared_ptr<StoreCollectionViewDefaultFlowLayout> create() {
        return std::make_shared<StoreCollectionViewDefaultFlowLayout>();
    }
    platform::graphics::Point
    targetContentOffsetForProposedContentOffset(platform::graphics::Point proposed) const;
};

} // namespace tintora
