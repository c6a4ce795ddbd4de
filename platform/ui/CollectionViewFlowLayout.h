#pragma once
// Items in lines: a vertical flow fills rows left to right and stacks them downwards, a
// horizontal one fills columns top to bottom and stacks them rightwards. Lines of several
// items spread them over the whole line; the last line of a section keeps the spacing of
// the lines above and starts at the leading edge; a lone item in a section is centred.
// Sizes, insets and spacings come from the properties or, per section or item, from a
// delegate that implements CollectionViewDelegateFlowLayout.

#include "platform/ui/CollectionViewLayout.h"

#include <vector>

namespace platform::ui {

enum class ScrollDirection { Vertical, Horizontal };

class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    static std::shared_ptr<CollectionViewFlowLayout> create() {
        return std::make_shared<CollectionViewFlowLayout>();
    }

    graphics::Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    graphics::EdgeInsets sectionInset;
    ScrollDirection scrollDirection = ScrollDirection::Vertical;
    graphics::Size headerReferenceSize;
    graphics::Size footerReferenceSize;
    graphics::Size estimatedItemSize;

    void prepareLayout() override;
    graphics::Size collectionViewContentSize() const override { return m_contentSize; }
    std::vector<CollectionViewLayoutAttributes>
    layoutAttributesForElementsInRect(const graphics::Rect& rect) const override;
    std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForItemAtIndexPath(const IndexPath& ip) const override;
    std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForSupplementaryView(const std::string& kind, const IndexPath& ip) const override;

private:
    struct Section {
        std::vector<CollectionViewLayoutAttributes> items;
        std::optional<CollectionViewLayoutAttributes> header, footer;
        graphics::Rect frame; // the whole section, header to footer
    };
    std::vector<Section> m_sections;
    graphics::Size m_contentSize;
};

} // namespace platform::ui
