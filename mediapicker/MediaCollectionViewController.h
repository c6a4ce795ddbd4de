/*
 * Declares one object in several roles: it supplies the collection view with cells and footers,
 * answers its layout, touch and scroll callbacks, and hears the picker's album broadcast. The
 * album and its fetched assets are held per page, while questions about picks go out through a
 * delegate the page does not own. Preheating is split between a remembered rectangle and a static
 * helper that compares two rectangles without touching any page.
 */
#pragma once
// One page of the picker: the supported items of one album as a grid of square
// thumbnails (four to a row on phones, five on pads), newest first, with a footer that
// counts the album's photos and videos. Taps change the shared selection dictionary; the
// owner decides whether a pick is allowed and what it means.

#include "mediapicker/AlbumModel.h"
#include "mediapicker/MediaCollectionViewDelegate.h"
#include "mediapicker/PhotoManager.h"
#include "mediapicker/PickerStoryboard.h"
#include "platform/photos/CachingImageManager.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mediapicker {

class MediaCollectionViewController : public platform::ui::ViewController,
                                      public platform::ui::CollectionViewDataSource,
                                      public platform::ui::CollectionViewDelegateFlowLayout,
                                      public MediaPickerBroadcastProtocol {
public:
    std::string className() const override { return "MediaCollectionViewController"; }

    // The delegate arrives as a shared pointer, but customDelegate holds no ownership, so the
    // caller has to keep its own reference for as long as the page should be able to reach it.
    static std::shared_ptr<MediaCollectionViewController>
    initWithStoryBoard(const PickerStoryboardPtr& storyboard, const PhotoManagerPtr& photoManager,
                       const std::shared_ptr<MediaCollectionViewDelegate>& delegate);

    // In a flow layout, n cells share a row only if n * itemSide + (n - 1) * interitemSpacing fits
    // the width. Four cells of side 93 with spacing 1 need 372 + 3 = 375.
    struct Geometry {
        double itemSide = 0;
        double interitemSpacing = 0;
        double lineSpacing = 0;
    };
    // The grid's geometry for a collection view `width` wide on a screen `screenWidth` wide.
    static Geometry geometry(double width, double screenWidth, bool pad);
    // The footer's count text for `photos` photos and `videos` videos.
    static std::string footerText(std::int64_t photos, std::int64_t videos);
    // Static, so there is one copy for all pages: a write by one page changes what the others
    // read. m_geometry is the per-page counterpart.
    static platform::graphics::Size sizeCollectionViewCell;
    static platform::graphics::Size AssetGridThumbnailSize;

    bool shouldHighLightCell = false;
    bool boolAdShowing = false;
    AlbumModelPtr albumModel;
    // Kept separately from albumModel, with nothing in the types tying the two together. Code that
    // switches album has to replace both, or the cells and the album would disagree.
    platform::photos::FetchResult<platform::photos::Asset> assetFetchResult;
    // Weak, so a page does not keep its owner alive and an owner holding its pages forms no cycle.
    // Lock it before each use and handle an empty result.
    std::weak_ptr<MediaCollectionViewDelegate> customDelegate;
    std::shared_ptr<platform::photos::CachingImageManager> imageManager();
    PhotoManagerPtr photoManager;
    std::int64_t selectionState = 0;
    std::int64_t iCount = 0;
    // Baseline for the next band comparison. If it covers y 0 to 1000 and the next window covers
    // 300 to 1300, the added band is 1000 to 1300, the removed one 0 to 300, and the 700 in
    // between needs no work. Clearing the cache without clearing this would make that overlap
    // count as already cached.
    platform::graphics::Rect previousPreheatRect;
    std::shared_ptr<platform::ui::CollectionView> collectionView;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Not an override of a broadcast method: mediaPickerPhotoLibraryChanged keeps its empty
    // default in this class, so sending that broadcast does not lead here.
    void photoLibraryDidChange(const platform::photos::Change& change);
    void btnSelectionPressed();
    void reload();
    void changeSelectionStateFor(bool selected);
    // One pick can affect several cells when the owner numbers them in pick order: dropping the
    // first of three turns numbers 2 and 3 into 1 and 2.
    void updateVisibleCells();
    std::int64_t getSelectionStateForAlbumModel(const AlbumModelPtr& album);
    std::int64_t getNumberOFMediaAssets() const;
    // The one broadcast this page overrides; the others fall through to the protocol's empty
    // bodies.
    void mediaPickerSelectedAlbum(VRNMediaPickerController* picker, const AlbumModelPtr& album) override;
    void openSettings();
    void btnCameraPressed() {}
    void resetCachedAssets();
    void updateCachedAssets();
    // Bands of `next` that entered and left the preheat window since `previous`.
    static void computeDifferenceBetweenRect(const platform::graphics::Rect& previous,
                                             const platform::graphics::Rect& next,
                                             std::vector<platform::graphics::Rect>& added,
                                             std::vector<platform::graphics::Rect>& removed);

    // CollectionViewDataSource
    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    std::shared_ptr<platform::ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(platform::ui::CollectionView* cv, const std::string& kind,
                                                    const platform::ui::IndexPath& ip) override;
    // CollectionViewDelegate
    void collectionViewWillDisplayCell(platform::ui::CollectionView* cv,
                                       platform::ui::CollectionViewCell* cell,
                                       const platform::ui::IndexPath& ip) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;
    bool collectionViewShouldHighlightItemAtIndexPath(platform::ui::CollectionView* cv,
                                                      const platform::ui::IndexPath& ip) override;
    void collectionViewDidHighlightItemAtIndexPath(platform::ui::CollectionView* cv,
                                                   const platform::ui::IndexPath& ip) override;
    void collectionViewDidUnhighlightItemAtIndexPath(platform::ui::CollectionView* cv,
                                                     const platform::ui::IndexPath& ip) override;
    void scrollViewDidScroll(platform::ui::ScrollView* sv) override;
    // CollectionViewDelegateFlowLayout
    std::optional<platform::graphics::Size>
    collectionViewLayoutSizeForItemAtIndexPath(platform::ui::CollectionView* cv,
                                               platform::ui::CollectionViewLayout* l,
                                               const platform::ui::IndexPath& ip) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* l, int section) override;
    // Has to agree with the spacing that itemSide was computed for. With side 93 and width 375,
    // spacing 2 would need 378, so the fourth cell would wrap to the next row.
    std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* l, int section) override;

private:
    // Collection view cells are recycled, so both the picked and the unpicked look have to be
    // written; otherwise a mark from an earlier item would show on the next one.
    void showSelection(platform::ui::CollectionViewCell* cell, const MediaModelPtr& model);
    void updateCellFor(const platform::ui::IndexPath& ip);
    std::vector<platform::photos::AssetPtr> assetsIn(const platform::graphics::Rect& rect) const;
    std::shared_ptr<platform::photos::CachingImageManager> m_imageManager;
    // All zeros until assigned. Its values depend on the view's width, so they go stale when the
    // page is resized or rotated.
    Geometry m_geometry;
};

} // namespace mediapicker
