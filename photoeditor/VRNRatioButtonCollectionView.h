/*
 * Declares a collection view that is also its own data source and flow-layout delegate, so cell
 * count, size, spacing and insets come from methods of this class. An owner fills in the public
 * layout fields, sets the delegate and then calls reloadData, as VRResizeToolPanel does in
 * adjustRatioButtonContainer. A choice goes out through VRNRatioButtonCollectionViewDelegate as a
 * plain index, and the owner decides which ratio that index means.
 */
#pragma once
// The strip of ratio image buttons ("Original" to "7:5"). The selected button is drawn
// 1.2 times larger with its "_s" image; selecting another one tells the delegate.

#include "photoeditor/VRNRatioButtonCell.h"
#include "photoeditor/VRNRatioButtonCollectionViewDelegate.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"

#include <cstdint>

namespace tintora {

class VRNRatioButtonCollectionView : public platform::ui::CollectionView,
                                     public platform::ui::CollectionViewDataSource,
                                     public platform::ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr int kNumberOfButtons = 10;
    static constexpr double kSelectedScale = 1.2;

    explicit VRNRatioButtonCollectionView(const platform::ui::Rect& frame);
    // Goes through make so that a shared_ptr owns the view, which code handing out shared or weak
    // pointers to it depends on.
    static std::shared_ptr<VRNRatioButtonCollectionView> initWithFrame(const platform::ui::Rect& frame) {
        return platform::ui::make<VRNRatioButtonCollectionView>(frame);
    }
    std::string className() const override { return "VRNRatioButtonCollectionView"; }
    void didCreate() override;

    // Zero-based, on the same scale as the index sent to selectedRatioButtonNo, where the panel
    // treats 0 as "Original".
    std::int64_t selectedIndex = 0;
    // Starts at 1 and is overwritten by the panel. Set this and the three layout fields below
    // before reloadData, so that the reload works from the new values.
    std::int64_t intNumberOfCells = 1;
    double flSpaceBetweenCell = 10;
    platform::ui::Size sizeCell;
    platform::ui::EdgeInsets edgeInset;

    // Null when no delegate was set or when it has been destroyed, so test the result before use.
    // The returned shared_ptr keeps the delegate alive during the call.
    std::shared_ptr<VRNRatioButtonCollectionViewDelegate> customDelegate() const { return m_delegate.lock(); }
    // Held weakly because the panel that owns this strip is also its delegate; a strong pointer
    // here would form a cycle and neither would ever be freed.
    void setCustomDelegate(const std::shared_ptr<VRNRatioButtonCollectionViewDelegate>& d) { m_delegate = d; }

    static std::string imageNameFor(std::int64_t index, bool selected);
    // Selects as a tap does.
    void selectIndex(std::int64_t index);
    void markAsSelectedCell();
    void markAsDeSelectedCell();
    void deselectAll();

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    std::optional<platform::ui::Size>
    collectionViewLayoutSizeForItemAtIndexPath(platform::ui::CollectionView*,
                                               platform::ui::CollectionViewLayout*,
                                               const platform::ui::IndexPath&) override;
    std::optional<platform::ui::EdgeInsets>
    collectionViewLayoutInsetForSectionAtIndex(platform::ui::CollectionView*,
                                               platform::ui::CollectionViewLayout*, int) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        platform::ui::CollectionView*, platform::ui::CollectionViewLayout*, int) override;
    std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        platform::ui::CollectionView*, platform::ui::CollectionViewLayout*, int) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;

private:
    std::shared_ptr<VRNRatioButtonCell> cellAt(std::int64_t index) const;
    std::weak_ptr<VRNRatioButtonCollectionViewDelegate> m_delegate;
};

} // namespace tintora
