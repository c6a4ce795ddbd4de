#pragma once
// The font strip of the text panel's Fonts page: one cell per entry of the text tool's font
// list, in the list's order, so a row is the index of its style. Each cell shows the font's
// display name ("fontShowName", else the font's family) set in that font at 12 points. A tap
// on another font tells the delegate the row. 4.5 cells fill the width (8.5 on a pad, 10.5
// on a pad whose screen is at least 1366 points high) with gaps of 10 (20 on a pad).
//
// The strip also holds the identifier of the text item whose font it shows, set by the
// panel. That identifier belongs to the item, not to the cells: setting up or scrolling
// cells never changes it, only the panel (or `deselectCell`) does.

#include "platform/foundation/Value.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tintora {

class StyleCell;

class StyleCollectionViewDelegate {
public:
    virtual ~StyleCollectionViewDelegate() = default;
    virtual void finishStyleSelectionWithIndex(std::int64_t index) = 0;
};

class StyleCollectionView : public platform::ui::CollectionView,
                            public platform::ui::CollectionViewDataSource,
                            public platform::ui::CollectionViewDelegateFlowLayout {
public:
    explicit StyleCollectionView(const platform::ui::Rect& frame);
    static std::shared_ptr<StyleCollectionView> initWithFrame(const platform::ui::Rect& frame) {
        return platform::ui::make<StyleCollectionView>(frame);
    }
    std::string className() const override { return "StyleCollectionView"; }
    void didCreate() override;

    double flCellPerPage = 4.5;
    double cellGap = 10;
    platform::ui::Size sizeCell{64, 78};
    platform::foundation::Array arrDefaultFontProperties;
    platform::foundation::Array collectionViewModel;
    std::int64_t selectedFontIndex = 0;

    void setStyleCollectionViewDelegate(const std::shared_ptr<StyleCollectionViewDelegate>& d) {
        m_delegate = d;
    }

    void initConstValue();
    // The entries of the font list the text tool's styles are made from (the bundled list,
    // then the downloaded fonts offered before the strip was made).
    void loadLocalFonts();
    void loadCollectionViewModel();

    std::int64_t getSelectedFontIndex() const { return selectedFontIndex; }
    // Selects the first entry whose file name without extension is `fontName`, reloads and
    // centres it; an unknown name (or one with its extension) changes nothing.
    void setSelectedFont(const std::string& fontName);
    void setSelectedStyleIdentifer(std::int64_t identifier) { m_selectedStyleIdentifier = identifier; }
    std::int64_t getSelectedStyleIdentifer() const { return m_selectedStyleIdentifier; }
    // Forgets the item; the chosen row and the cells' looks stay.
    void deselectCell() { m_selectedStyleIdentifier = -1; }

    // Cells across the strip and the gap between them for a pad or a phone.
    static double cellsPerPage(bool pad, double screenHeight);
    static double gapFor(bool pad) { return pad ? 20 : 10; }
    // A cell's width: what the gaps leave of the strip, over the cells per page, rounded.
    static double cellWidth(double stripWidth, double perPage, double gap);

    // ---- collection view protocols
    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::Size>
    collectionViewLayoutSizeForItemAtIndexPath(platform::ui::CollectionView* cv,
                                               platform::ui::CollectionViewLayout* layout,
                                               const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* layout, int section) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* layout, int section) override;
    std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* layout, int section) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;

    // The file name without extension of an entry's "fontName" ("" when it has none).
    static std::string fontBaseName(const platform::foundation::Value& entry);

private:
    std::weak_ptr<StyleCollectionViewDelegate> m_delegate;
    std::int64_t m_selectedStyleIdentifier = -1;
};

} // namespace tintora
