#pragma once
// The size picker of the text-to-image screen: one cell per entry in a horizontal row, the
// cell at `selectedIndex` marked. A tap marks the cell, reports it and centres it; after
// the screen fills the list, `reportSelection` reports the marked entry so the request
// always matches what the picker shows. Entries that cannot be shown or sent are left out.

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"
#include "serverprocessing/ImageSizeModel.h"
#include "serverprocessing/SizeCVDelegate.h"

#include <memory>
#include <vector>

namespace tintora {

class SizeCV : public platform::ui::CollectionView,
               public platform::ui::CollectionViewDataSource,
               public platform::ui::CollectionViewDelegateFlowLayout {
public:
    explicit SizeCV(const platform::ui::Rect& frame = {});
    std::string className() const override { return "SizeCV"; }
    void didCreate() override;

    int selectedIndex = 0;
    std::string cellID;
    std::vector<ImageSizeModelPtr> SizeArr;
    std::weak_ptr<SizeCVDelegate> sizeCVDelegate;

    // Keeps the entries that can be shown and sent, reloads, keeps `selectedIndex` in range.
    void setEntries(const std::vector<ImageSizeModelPtr>& entries);
    void reportSelection();
    void selectItem(int index);
    std::string labelText(int index) const;

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    void collectionViewWillDisplayCell(platform::ui::CollectionView* cv,
                                       platform::ui::CollectionViewCell* cell,
                                       const platform::ui::IndexPath& ip) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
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
};

} // namespace tintora
