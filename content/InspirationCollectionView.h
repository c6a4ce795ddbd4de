/*
 * Declares a collection view that serves as its own data source and flow-layout delegate and
 * reports to a custom delegate held weakly. The list is stored here and read by the callbacks,
 * while cell size and gaps are computed from the view's current geometry whenever the layout asks.
 */
#pragma once
// The horizontal strip of inspirations on the home screen. Thumbnails are https links
// loaded through the image library (its memory and disk caches), as one cancel group.

#include "content/CVInspirationDelegate.h"
#include "content/InspirationCollectionViewCell.h"
#include "content/InspirationDataModel.h"
#include "content/InspirationList.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"

#include <memory>

namespace tintora {

class InspirationCollectionView : public platform::ui::CollectionView,
                                  public platform::ui::CollectionViewDataSource,
                                  public platform::ui::CollectionViewDelegateFlowLayout {
public:
    explicit InspirationCollectionView(const platform::ui::Rect& frame);
    static std::shared_ptr<InspirationCollectionView> initWithFrame(const platform::ui::Rect& frame) {
        return platform::ui::make<InspirationCollectionView>(frame);
    }
    std::string className() const override { return "InspirationCollectionView"; }
    void didCreate() override;

    // The items; a cell has its item's model made when it shows it.
    InspirationList arrDataSource;
    // Only replaces the list; it starts no reload, so the caller must ask for one to show the new
    // items.
    void setArrDataSource(InspirationList models) { arrDataSource = std::move(models); }
    // Null once the delegate is gone or if none was set, so callers test the result.
    std::shared_ptr<CVInspirationDelegate> customDelegate() const { return m_delegate.lock(); }
    void setCustomDelegate(const std::shared_ptr<CVInspirationDelegate>& d) { m_delegate = d; }

    // Cells are squares as tall as the strip: in a 327 by 167 InspirationNib the strip gets 167 -
    // 36 = 131, so a cell is 131 by 131.
    double getCellWidth() const { return frame().height(); }
    void hideCell(bool hide, std::int64_t index);

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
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

    // Stops this strip's image loads only.
    void cancelImageLoads();

private:
    // Scales with the width left between the side insets: (375 - 48) * 14 / 327 = 14 for a strip
    // 375 wide, and (768 - 48) * 14 / 327, about 30.8, for one 768 wide.
    double spacing() const { return (bounds().width() - 48) * 14 / 327; }
    std::weak_ptr<CVInspirationDelegate> m_delegate;
    // The object's address keeps two living strips from sharing a group, so cancelling one leaves
    // the other's loads running.
    std::string m_cancelGroup =
        "InspirationCollectionView-" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
};

} // namespace tintora
