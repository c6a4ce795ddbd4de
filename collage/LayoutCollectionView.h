/*
 * Splits the strip into a cell that draws one layout, a collection view that chooses which layout
 * belongs to each position, and a subclass that adds motion. Positions count grid and shape
 * layouts together, and the same position is used for display, selection and the delegate call.
 * The owner closes the loop: it receives a tapped position and passes it back through
 * setSelectedCellIndexPath to move the frame.
 */
#pragma once
// The horizontal strip of layouts for the current photo count: grid and shape layouts
// interleaved in the document's order, each previewed with the user's photos, the selected
// one framed in pink. The collage editor uses it with 82-point items; the start screen
// uses the animated subclass.

#include "collage/COLDataController.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/ImageView.h"

#include <array>
#include <memory>
#include <optional>

namespace tintora {

class LayoutCollectionViewDelegate {
public:
    virtual ~LayoutCollectionViewDelegate() = default;
    // `position` is the item's place in the whole strip, not a layout or shape number; the
    // document controller translates it.
    virtual void selectedLayoutIndex(std::int64_t position) = 0;
};

class LayoutCollectionViewCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "LayoutCell";
    // Equals the validator's limit of 9 cells per shape or grid layout. It also sizes the image
    // view array, so raise the two limits together.
    static constexpr int kMaxCell = 9;
    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "LayoutCollectionViewCell"; }
    void didCreate() override;

    // Created in didCreate and null before that. It holds either the cell's own image views or one
    // shape preview, and both generate methods empty it first.
    platform::ui::ViewPtr viewLayout;
    void generateNormalLayoutViewFor(std::int64_t photoCount, std::int64_t layoutNo, bool byRatio);
    // `shapeNo` counts from 1, unlike the 0-based number the controller gives for a position.
    void generateShapeLayoutViewFor(std::int64_t photoCount, std::int64_t shapeNo, bool byRatio);
    void selectCell(bool selected);

private:
    // Owns the views even while a shape preview has taken their place in viewLayout.
    std::array<std::shared_ptr<platform::ui::ImageView>, kMaxCell> m_cellImageViews;
};

class LayoutCollectionView : public platform::ui::CollectionView,
                             public platform::ui::CollectionViewDataSource,
                             public platform::ui::CollectionViewDelegate {
public:
    explicit LayoutCollectionView(const platform::ui::Rect& frame);
    std::string className() const override { return "LayoutCollectionView"; }
    void didCreate() override;

    std::shared_ptr<LayoutCollectionViewDelegate> layoutCollectionDelegate() const {
        return m_delegate.lock();
    }
    // Only a weak reference is kept, so the caller must keep the delegate alive for as long as it
    // wants to hear about taps.
    void setLayoutCollectionDelegate(const std::shared_ptr<LayoutCollectionViewDelegate>& d) {
        m_delegate = d;
    }
    double cellWidth() const { return m_cellWidth; }
    void setCellWidth(double width);
    std::optional<platform::ui::IndexPath> selectedCellIndexPath() const { return m_selected; }
    void setSelectedCellIndexPath(const platform::ui::IndexPath& ip);

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    void collectionViewWillDisplayCell(platform::ui::CollectionView* cv,
                                       platform::ui::CollectionViewCell* cell,
                                       const platform::ui::IndexPath& ip) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;

private:
    std::weak_ptr<LayoutCollectionViewDelegate> m_delegate;
    // Stays 0 until setCellWidth is called, although the items already have a size from didCreate.
    double m_cellWidth = 0;
    // Empty until the first setSelectedCellIndexPath. It is a bare position, so it has to be set
    // again when a new photo count changes what lies there.
    std::optional<platform::ui::IndexPath> m_selected;
};

class LayoutCollectionViewWithAnimation : public LayoutCollectionView {
public:
    using LayoutCollectionView::LayoutCollectionView;
    std::string className() const override { return "LayoutCollectionViewWithAnimation"; }
    // While false, cells appear without growing in; the first scroll sets it.
    bool boolShouldAnimateCell = false;

    void collectionViewDidHighlightItemAtIndexPath(platform::ui::CollectionView* cv,
                                                   const platform::ui::IndexPath& ip) override;
    void collectionViewDidUnhighlightItemAtIndexPath(platform::ui::CollectionView* cv,
                                                     const platform::ui::IndexPath& ip) override;
    void collectionViewWillDisplayCell(platform::ui::CollectionView* cv,
                                       platform::ui::CollectionViewCell* cell,
                                       const platform::ui::IndexPath& ip) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;
    // Scrolling lets cells that come into view grow in; a drag bounces the cell it starts on.
    void scrollViewDidScroll(platform::ui::ScrollView* sv) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView* sv) override;
};

} // namespace tintora
