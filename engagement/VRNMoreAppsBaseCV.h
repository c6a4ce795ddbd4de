/*
 * Declares a collection view that answers its own data-source and layout questions through
 * overridable hooks. A list is made with createList, which constructs it and then runs
 * initialization; the hooks are asked from there and from the callbacks. Subclasses change the
 * hooks and leave the callbacks alone, so the stored fields keep matching the last answers given.
 * The records in arrAllCellItemInfo are the shared state behind the count and appInfoAt.
 */
#pragma once
// The maker's-apps lists: a collection view that is its own data source and layout
// delegate and asks a fixed set of hooks what to show and how big. Every count, size, inset
// and spacing answer goes through its hook and is kept in the matching field. Subclasses:
// the post-save sheet's list, the full-screen list and the catalogue's icon row.

#include "engagement/VRNAppInfo.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"
#include "platform/ui/CollectionViewFlowLayout.h"

#include <memory>
#include <vector>

namespace tintora {

// A forward declaration is enough, since the cell type is used here only by reference; code that
// touches its members includes the cell's own header.
class VRNMoreAppsCVCell;

// One object plays all three roles, which is why initialization casts a single shared pointer to
// both the data source and the delegate.
class VRNMoreAppsBaseCV : public platform::ui::CollectionView,
                          public platform::ui::CollectionViewDataSource,
                          public platform::ui::CollectionViewDelegateFlowLayout {
public:
    using CellFactory = platform::ui::CollectionView::CellFactory;

    // The default argument is evaluated on each call, so lists built without a layout get one each
    // and do not share spacing or direction.
    explicit VRNMoreAppsBaseCV(const platform::graphics::Rect& frame,
                               std::shared_ptr<platform::ui::CollectionViewFlowLayout> layout =
                                   std::make_shared<platform::ui::CollectionViewFlowLayout>())
        : platform::ui::CollectionView(frame, std::move(layout)) {}
    // A list set up as from its nib (initialization has run).
    template <class T> static std::shared_ptr<T> createList(const platform::graphics::Rect& frame) {
        // Two steps, because initialization calls virtual hooks and shared_from_this. Inside the
        // base constructor the hooks would resolve to the base versions and no shared_ptr would
        // own the list yet.
        auto list = platform::ui::make<T>(frame);
        list->initialization();
        return list;
    }
    std::string className() const override { return "VRNMoreAppsBaseCV"; }

    // An override has to call this version or repeat its work; without it the list has no data
    // source, no delegate and no registered cell.
    virtual void initialization();

    // ---- hooks
    virtual CellFactory getCellNib();
    // Asked once, during initialization, and then kept in strReusableIdentifier. A different
    // answer later has no effect on the cells.
    virtual std::string getReusableIdentifier() { return "VRNMoreAppsCVCellIdentifier"; }
    // The last step of initialization. An override that fills arrAllCellItemInfo also has to call
    // reloadData, now or when its data arrives, for the records to show.
    virtual void loadDataModel() { reloadData(); }
    virtual long getNumberOfItemsInSection(int section);
    virtual platform::graphics::Size getCellSizeForItemAtIndexPath(const platform::ui::IndexPath& ip);
    // Runs on each size request, after sizeCell is set, so it may run many times in one layout
    // pass and is best kept cheap.
    virtual void additionalSetting() {}
    virtual platform::graphics::EdgeInsets getEdgeInsetForSection(int section);
    virtual double getMinimumSpace();
    virtual void adjustCellView(VRNMoreAppsCVCell& cell, const platform::ui::IndexPath& ip);
    // Takes no index path, so one answer covers the whole list.
    virtual bool shouldHighlightCellItem() { return true; }
    // Does nothing by default, so taps have no effect until a subclass overrides it. An override
    // can pass the item's index to appInfoAt and check for nullptr.
    virtual void didSelectItemAtIndexPath(const platform::ui::IndexPath& ip) { (void)ip; }
    virtual std::string getInfoPlistName() { return {}; }

    // The record at an index; nullptr outside the list.
    std::shared_ptr<VRNAppInfo> appInfoAt(long index) const;
    static bool isPad();

    // Changing this vector does not refresh the view by itself; call reloadData afterwards so that
    // the count and the cells follow.
    std::vector<std::shared_ptr<VRNAppInfo>> arrAllCellItemInfo;
    std::string strReusableIdentifier;
    // The count last given to the collection view, 0 before the first request. It can lag behind
    // arrAllCellItemInfo between a change and the reload.
    long intNumberOfCellItems = 0;
    // The size answered for the most recent item asked about. When sizes vary by item it says
    // nothing about the others.
    platform::graphics::Size sizeCell;
    // Written by both spacing callbacks.
    double flCellGap = 0;
    platform::graphics::EdgeInsets edgeInsets;
    platform::ui::ViewPtr viewParent;

    // ---- data source and layout delegate
    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::Size>
    collectionViewLayoutSizeForItemAtIndexPath(platform::ui::CollectionView* cv,
                                               platform::ui::CollectionViewLayout* l,
                                               const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::EdgeInsets>
    collectionViewLayoutInsetForSectionAtIndex(platform::ui::CollectionView* cv,
                                               platform::ui::CollectionViewLayout* l, int section) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* l, int section) override;
    std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* l, int section) override;
    bool collectionViewShouldHighlightItemAtIndexPath(platform::ui::CollectionView* cv,
                                                      const platform::ui::IndexPath& ip) override;
    // Works as a pair with the unhighlight callback below: this one shrinks the cell and that one
    // restores it, so overriding one usually means overriding both.
    void collectionViewDidHighlightItemAtIndexPath(platform::ui::CollectionView* cv,
                                                   const platform::ui::IndexPath& ip) override;
    void collectionViewDidUnhighlightItemAtIndexPath(platform::ui::CollectionView* cv,
                                                     const platform::ui::IndexPath& ip) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;

protected:
    std::shared_ptr<platform::ui::CollectionViewFlowLayout> flowLayout() const;
};

} // namespace tintora
