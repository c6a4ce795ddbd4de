/*
 * Shows one album as a grid of thumbnails and lets the user pick items in it. The album model
 * supplies the items and counts, the photo manager records which identifiers are selected, and the
 * delegate supplies pick numbers and the limit. A tap updates the page's count, then the photo
 * manager's record, then the delegate, and only then are cells redrawn from the last two.
 * Scrolling moves a window around the visible area, and the image manager is told which thumbnails
 * enter and leave it. Library changes are applied on the main queue.
 */
#include "mediapicker/MediaCollectionViewController.h"

#include "mediapicker/CameraPresenter.h"
#include "mediapicker/CollectionViewCell.h"
#include "mediapicker/ImageBundleInfo.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Screen.h"

#include <cmath>
#include <cstdio>

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;
namespace ph = platform::photos;
namespace pflog = platform::foundation::log;

// Shared by all pages; a page writes its cell size here when it loads and when its item side
// changes.
gfx::Size MediaCollectionViewController::sizeCollectionViewCell;
gfx::Size MediaCollectionViewController::AssetGridThumbnailSize;

namespace {
constexpr int kGridHighlightTag = 1001;
constexpr const char* kGridHeaderId = "HeaderView";
constexpr const char* kGridFooterId = "FooterView";

bool gridIsPad() {
    return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
}

// Used for the cells' requests and for caching ahead alike, so that both ask for the same
// pictures.
ph::ImageRequestOptions gridThumbOptions() {
    ph::ImageRequestOptions o;
    o.deliveryMode = ph::ImageRequestDeliveryMode::Opportunistic;
    // Thumbnails of cloud-only items are downloaded too (the item stays in the cloud until it
    // is imported); their cells also carry the cloud mark.
    o.networkAccessAllowed = true;
    return o;
}
} // namespace

// Gives nullptr when there is no storyboard or when it yields another type of controller.
std::shared_ptr<MediaCollectionViewController> MediaCollectionViewController::initWithStoryBoard(
    const PickerStoryboardPtr& storyboard, const PhotoManagerPtr& manager,
    const std::shared_ptr<MediaCollectionViewDelegate>& delegate) {
    auto page = std::dynamic_pointer_cast<MediaCollectionViewController>(
        storyboard ? storyboard->instantiateViewController("MediaCollectionViewController") : nullptr);
    if (!page) return nullptr;
    page->photoManager = manager;
    page->customDelegate = delegate;
    page->iCount = 0;
    return page;
}

MediaCollectionViewController::Geometry
MediaCollectionViewController::geometry(double width, double screenWidth, bool pad) {
    Geometry g;
    g.itemSide = std::ceil(width * (pad ? 0.16927 : 0.24375));
    const int n = pad ? 5 : 4;
    g.interitemSpacing = std::floor((screenWidth - n * g.itemSide) / (n - 1));
    g.lineSpacing = pad ? 30 : width / 100;
    return g;
}

// Three photos and one video give "1 Video & 3 Photos"; a kind with no items is left out.
std::string MediaCollectionViewController::footerText(std::int64_t p, std::int64_t v) {
    auto part = [](std::int64_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    if (p == 0 && v == 0) return "No Media";
    if (p == 0) return part(v, "Video", "Videos");
    if (v == 0) return part(p, "Photo", "Photos");
    return part(v, "Video", "Videos") + " & " + part(p, "Photo", "Photos");
}

// Created on first use and then kept, because caching must be stopped on the same manager that
// started it.
std::shared_ptr<ph::CachingImageManager> MediaCollectionViewController::imageManager() {
    if (!m_imageManager) m_imageManager = std::make_shared<ph::CachingImageManager>();
    return m_imageManager;
}

void MediaCollectionViewController::loadView() {
    ViewController::loadView();
    auto layout = ui::CollectionViewFlowLayout::create();
    // The height of 96 holds the count line, which ends at 30, and the limited-access notice below
    // it, which ends at 90.
    layout->footerReferenceSize = {0, 96};
    collectionView = ui::CollectionView::create(view()->bounds(), layout);
    collectionView->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    collectionView->setBackgroundColor(gfx::Color::white());
    collectionView->accessibilityIdentifier = "mediaCollectionView";
    view()->addSubview(collectionView);
}

void MediaCollectionViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    selectionState = 0;
    auto self = std::static_pointer_cast<MediaCollectionViewController>(shared_from_this());
    // The cell class and both supplementary kinds are registered before the data source is set, so
    // that the first dequeue finds them.
    collectionView->registerCellClass<CollectionViewCell>(CollectionViewCell::kReuseIdentifier);
    collectionView->registerSupplementaryView(ui::CollectionElementKindSectionHeader, kGridHeaderId, [] {
        return ui::make<ui::CollectionReusableView>(gfx::Rect());
    });
    collectionView->registerSupplementaryView(ui::CollectionElementKindSectionFooter, kGridFooterId, [] {
        return ui::make<ui::CollectionReusableView>(gfx::Rect());
    });
    collectionView->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    const double w = collectionView->frame().width();
    // The layout callbacks answer from m_geometry, so it must be filled before the grid asks for
    // sizes.
    m_geometry = geometry(w, ui::Screen::main().bounds().width(), gridIsPad());
    sizeCollectionViewCell = {m_geometry.itemSide, m_geometry.itemSide};
    collectionView->bounces = true;
    collectionView->alwaysBounceVertical = true;
    resetCachedAssets();
    if (auto d = customDelegate.lock()) (void)d->shouldShowAd();
    boolAdShowing = false;
}

void MediaCollectionViewController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    const double w = collectionView->frame().width();
    const auto g = geometry(w, ui::Screen::main().bounds().width(), gridIsPad());
    // The layout is invalidated only when the item side really changes, so an ordinary layout pass
    // does not start another. Sides are whole numbers after rounding up, so comparing them exactly
    // works.
    if (g.itemSide != m_geometry.itemSide) {
        m_geometry = g;
        sizeCollectionViewCell = {g.itemSide, g.itemSide};
        collectionView->collectionViewLayout()->invalidateLayout();
    }
}

void MediaCollectionViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Counted afresh, since the selection may have changed while this page was off screen. The
    // delegate hears the new state before the cells are reloaded.
    getSelectionStateForAlbumModel(albumModel);
    if (auto d = customDelegate.lock()) d->selectionState(selectionState);
    collectionView->reloadData();
}

void MediaCollectionViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Caching waits until now because updateCachedAssets does nothing while the view has no
    // window.
    updateCachedAssets();
}

// Walks the whole album and stores the count and the state as well as returning the state. With
// two of three items selected the state is 0, with three of three it is 1.
std::int64_t MediaCollectionViewController::getSelectionStateForAlbumModel(const AlbumModelPtr& album) {
    std::int64_t n = 0;
    if (album && photoManager)
        for (const auto& m : album->arrMediaModel)
            if (photoManager->isSelected(m->getMediaIdentifier())) ++n;
    iCount = n;
    const std::int64_t total = album ? album->getMediaCount() : 0;
    // Every item of an empty album is selected: it offers "Deselect All", which changes nothing.
    selectionState = n == total ? 1 : 0;
    return selectionState;
}

// The number comes from the album model, which also supplies the cells' items; the fetch result's
// count is only logged.
std::int64_t MediaCollectionViewController::getNumberOFMediaAssets() const {
    const std::int64_t n = albumModel ? albumModel->getMediaCount() : 0;
    pflog::logf(pflog::Level::Debug, "VRNMediaPicker => Media CV %zu %ld", assetFetchResult.count(),
                static_cast<long>(n));
    return n;
}

int MediaCollectionViewController::collectionViewNumberOfItemsInSection(ui::CollectionView*, int) {
    return static_cast<int>(getNumberOFMediaAssets());
}

std::shared_ptr<ui::CollectionViewCell>
MediaCollectionViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView* cv,
                                                                    const ui::IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<CollectionViewCell>(
        cv->dequeueReusableCell(CollectionViewCell::kReuseIdentifier, ip));
    if (!cell || !albumModel) return cell;
    auto model = albumModel->getMediaModelAtIndex(ip.item);
    // The model may lag behind the count the grid was given, so the items are fetched again once.
    // If there is still no item, the cell is returned without content.
    if (!model) {
        albumModel->refetchItems();
        model = albumModel->getMediaModelAtIndex(ip.item);
        if (!model) return cell;
    }
    cell->updateCell(model);
    auto asset = model->getMediaAsset();
    cell->accessibilityIdentifier = asset ? asset->originalFilename() : std::string();
    // The duration strip is shaded with the host app's own picture, tiled; the cell's plain
    // shade stays when the host packs none.
    if (auto shade = ui::NamedImages::imageNamed(ImageBundleInfo::kDurationShadeImage,
                                                 platform::foundation::Bundle::main()))
        cell->durationUIView->setBackgroundColor(gfx::Color::pattern(shade));
    // Every item has the shaded strip; a photo shows no duration, nor the strip's glyph, which
    // marks a video.
    const bool photo = model->getMediaType() == 1;
    cell->durationUIView->setHidden(false);
    cell->imageMediaType->setHidden(photo);
    cell->lblVideoLength->setHidden(photo);
    // The cast drops fractions: 12.9 seconds is passed on as 12.
    cell->lblVideoLength->updateTimeLabel(asset ? static_cast<std::int32_t>(asset->duration()) : 0);
    cell->imgViewCloud->setHidden(!asset || !asset->isCloudOnly());
    // That is 260 a side, the same size updateCachedAssets asks for.
    AssetGridThumbnailSize = {130 * 2.0, 130 * 2.0};
    if (asset) {
        // The picture can arrive after the cell has been reused for another item. The handler
        // therefore compares identifiers and drops a late picture, and the weak pointer lets the
        // cell go in the meantime.
        std::weak_ptr<CollectionViewCell> weakCell = cell;
        const std::string id = model->getMediaIdentifier();
        imageManager()->requestImageForAsset(
            asset, AssetGridThumbnailSize, ph::ContentMode::AspectFill, gridThumbOptions(),
            [weakCell, id](gfx::ImagePtr image, const ph::ImageRequestInfo&) {
                auto c = weakCell.lock();
                if (c && image && c->representedAssetIdentifier == id) c->imgViewImagIcon->setImage(image);
            });
    }
    return cell;
}

// Supplementary views are reused, so their children are built only when tag 101 is not found and
// are looked up by tag afterwards. Header and footer have separate reuse identifiers, which lets
// both use tag 101 for different controls.
std::shared_ptr<ui::CollectionReusableView>
MediaCollectionViewController::collectionViewViewForSupplementaryElementOfKind(ui::CollectionView* cv,
                                                                               const std::string& kind,
                                                                               const ui::IndexPath& ip) {
    const bool footer = kind == ui::CollectionElementKindSectionFooter;
    auto v = cv->dequeueReusableSupplementaryView(kind, footer ? kGridFooterId : kGridHeaderId, ip);
    if (!v) return v;
    // The buttons sit in the page's own view tree, so a strong pointer in their handlers would
    // keep the page alive.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    if (!footer) {
        if (!v->viewWithTag(101)) {
            auto b = ui::Button::create();
            b->tag = 101;
            b->addTarget(
                [weak](ui::Control&) {
                    if (auto s = std::static_pointer_cast<MediaCollectionViewController>(weak.lock()))
                        s->btnCameraPressed();
                },
                ui::ControlEventTouchUpInside);
            v->addSubview(b);
        }
        return v;
    }
    const double w = cv->bounds().width();
    auto label = std::dynamic_pointer_cast<ui::Label>(v->viewWithTag(101));
    if (!label) {
        label = ui::Label::create();
        label->tag = 101;
        label->setFont(gfx::Font::systemFont(14));
        label->setTextColor(gfx::Color::white(0.45));
        label->setTextAlignment(ui::TextAlignment::Center);
        label->accessibilityIdentifier = "gridFooterCount";
        v->addSubview(label);
        auto notice = ui::View::create();
        notice->tag = 102;
        auto text = ui::Label::create("You have allowed access to some of your photos.");
        text->setFont(gfx::Font::systemFont(12));
        text->setTextColor(gfx::Color::white(0.35));
        text->setTextAlignment(ui::TextAlignment::Center);
        text->setFrame(gfx::Rect(0, 0, w, 20));
        text->accessibilityIdentifier = "limitedAccessNotice";
        notice->addSubview(text);
        auto manage = ui::Button::create(ui::ButtonType::System);
        manage->tag = 103;
        manage->setTitle("Manage");
        manage->setFont(gfx::Font::boldSystemFont(13));
        manage->setFrame(gfx::Rect(w / 2 - 50, 24, 100, 28));
        manage->addTarget(
            [weak](ui::Control&) {
                if (auto s = std::static_pointer_cast<MediaCollectionViewController>(weak.lock()))
                    s->openSettings();
            },
            ui::ControlEventTouchUpInside);
        notice->addSubview(manage);
        v->addSubview(notice);
    }
    // Set on each request, not just at creation, because the counts and the grid's width can
    // change between uses.
    label->setFrame(gfx::Rect(0, 8, w, 22));
    label->setText(footerText(albumModel ? albumModel->getImageMediaCount() : 0,
                              albumModel ? albumModel->getVideoMediaCount() : 0));
    if (auto manage = v->viewWithTag(103)) manage->setCornerRadius(5);
    if (auto notice = v->viewWithTag(102)) {
        notice->setFrame(gfx::Rect(0, 34, w, 56));
        notice->setBackgroundColor(gfx::Color::clear());
        // Read each time the footer is supplied; the notice shows only while access is limited to
        // chosen photos.
        notice->setHidden(ph::PhotoLibrary::authorizationStatusForAccessLevel(ph::AccessLevel::ReadWrite) !=
                          ph::AuthorizationStatus::Limited);
    }
    return v;
}

// Draws a cell's mark from two sources: the photo manager says whether the item is selected, the
// delegate which number it has. It is used both when a cell is about to appear and when a visible
// cell is refreshed.
void MediaCollectionViewController::showSelection(ui::CollectionViewCell* raw, const MediaModelPtr& model) {
    auto* cell = dynamic_cast<CollectionViewCell*>(raw);
    if (!cell || !model || !photoManager) return;
    if (!photoManager->isSelected(model->getMediaIdentifier())) {
        // Hidden explicitly, since a reused cell may still show the mark of another item.
        cell->lblCount->setAlpha(0);
        cell->imgViewOverLay->setHidden(true);
        return;
    }
    cell->imgViewOverLay->setImage(ImageBundleInfo::vrn_imageWithName("thumb_overlay"));
    cell->imgViewOverLay->setHidden(false);
    auto d = customDelegate.lock();
    if (!d) return;
    const auto n = d->selectedMediaNoFromIdentifier(model->getMediaIdentifier());
    if (!n) return;
    // A 3 shows the digit without a border, and -1 shows an empty label with a white border 2
    // points wide. Other values, like a missing number, leave the label as it was.
    if (*n > 0) {
        cell->lblCount->setAlpha(1);
        cell->lblCount->setBorderWidth(0);
        cell->lblCount->setBorderColor(gfx::Color::clear());
        cell->lblCount->setText(std::to_string(*n));
    } else if (*n == -1) {
        cell->lblCount->setAlpha(1);
        cell->lblCount->setBorderWidth(2);
        cell->lblCount->setBorderColor(gfx::Color::white());
        cell->lblCount->setText("");
    }
}

void MediaCollectionViewController::collectionViewWillDisplayCell(ui::CollectionView*,
                                                                  ui::CollectionViewCell* cell,
                                                                  const ui::IndexPath& ip) {
    if (albumModel) showSelection(cell, albumModel->getMediaModelAtIndex(ip.item));
}

void MediaCollectionViewController::updateCellFor(const ui::IndexPath& ip) {
    auto cell = collectionView->cellForItemAtIndexPath(ip);
    // There is no cell to redraw when the item is off screen, so the grid is asked to reload it.
    if (!cell) {
        collectionView->reloadItems({ip});
        return;
    }
    if (albumModel) showSelection(cell.get(), albumModel->getMediaModelAtIndex(ip.item));
}

void MediaCollectionViewController::updateVisibleCells() {
    if (!collectionView) return;
    for (const auto& ip : collectionView->indexPathsForVisibleItems())
        updateCellFor(ip);
}

// Adjusts the count by one instead of walking the album, so it must be called exactly once per
// change. In an album of five, selecting the fifth item takes the count from 4 to 5 and the state
// to 1.
void MediaCollectionViewController::changeSelectionStateFor(bool selected) {
    iCount += selected ? 1 : -1;
    const std::int64_t total = albumModel ? albumModel->getMediaCount() : 0;
    selectionState = iCount == total ? 1 : 0;
    if (auto d = customDelegate.lock()) d->selectionState(selectionState);
}

void MediaCollectionViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView* cv,
                                                                           const ui::IndexPath& ip) {
    // The grid's own selection is cleared at once, because the picks are kept in dictSelection. A
    // second tap on the item then arrives here again and removes the pick.
    cv->deselectItemAtIndexPath(ip, false);
    if (!albumModel || !photoManager) return;
    auto model = albumModel->getMediaModelAtIndex(ip.item);
    if (!model) return;
    auto d = customDelegate.lock();
    const bool was = photoManager->isSelected(model->getMediaIdentifier());
    // The limit applies only to adding: an item already picked can be removed even when the limit
    // is reached.
    if (!was && d && !d->canSelectMedia()) {
        d->showLimitaionWarning();
        cv->reloadItems({ip});
        return;
    }
    // The delegate hears the new selection state here, before the photo manager's record changes.
    changeSelectionStateFor(!was);
    // Written before pickedModel and the redraw, since showSelection reads this record to decide
    // on the mark.
    photoManager->dictSelection[model->getMediaIdentifier()] = !was;
    if (d) d->pickedModel(model);
    // A new pick touches only its own cell. Removing one can change the numbers of other picks, so
    // all visible cells are refreshed.
    if (!was)
        cv->reloadItems({ip});
    else
        updateVisibleCells();
}

bool MediaCollectionViewController::collectionViewShouldHighlightItemAtIndexPath(ui::CollectionView*,
                                                                                 const ui::IndexPath&) {
    return true;
}

void MediaCollectionViewController::collectionViewDidHighlightItemAtIndexPath(ui::CollectionView* cv,
                                                                              const ui::IndexPath& ip) {
    pflog::debug("did highlight");
    if (!shouldHighLightCell) return;
    auto cell = cv->cellForItemAtIndexPath(ip);
    if (!cell) return;
    auto shade = ui::View::create(cell->bounds());
    shade->tag = kGridHighlightTag;
    // Black at 0.7, faded in from fully transparent; the tag lets the unhighlight method find the
    // view again.
    shade->setBackgroundColor(gfx::Color::black().withAlpha(0.7));
    shade->setAlpha(0);
    cell->addSubview(shade);
    ui::View::animateWithDuration(0.3, [shade] { shade->setAlpha(1); });
}

void MediaCollectionViewController::collectionViewDidUnhighlightItemAtIndexPath(ui::CollectionView* cv,
                                                                                const ui::IndexPath& ip) {
    pflog::debug("did unhighlight");
    if (!shouldHighLightCell) return;
    auto cell = cv->cellForItemAtIndexPath(ip);
    if (!cell) return;
    auto shade = cell->viewWithTag(kGridHighlightTag);
    if (!shade) return;
    // Removed only when the animation completes, as removing it sooner would cut the fade short.
    ui::View::animateWithDuration(
        0.3, [shade] { shade->setAlpha(0); }, [shade](bool) { shade->removeFromSuperview(); });
}

// State 0 selects the whole album and state 1 deselects it; any other value does nothing. Items go
// to the delegate one by one, and the count is taken afresh afterwards rather than adjusted per
// item.
void MediaCollectionViewController::btnSelectionPressed() {
    if (selectionState != 0 && selectionState != 1) return;
    const bool select = selectionState == 0;
    auto d = customDelegate.lock();
    if (albumModel && d)
        for (std::int64_t i = 0; i < albumModel->getMediaCount(); ++i)
            if (auto m = albumModel->getMediaModelAtIndex(i)) d->updateMediaArrFor(m, select);
    collectionView->reloadData();
    // The owner may have refused some (the selection limit): count what is selected now.
    getSelectionStateForAlbumModel(albumModel);
    if (d) d->selectionState(selectionState);
}

// Replaces the album model with a new one made from it and takes over its fetch result, which
// later library changes are compared with. Without a photo manager the page becomes empty. It may
// run before the view is loaded, hence the check on the grid.
void MediaCollectionViewController::reload() {
    albumModel = photoManager ? photoManager->newAlbumModelForOldModel(albumModel) : nullptr;
    assetFetchResult = albumModel ? albumModel->assetFetchResult : decltype(assetFetchResult){};
    if (collectionView) collectionView->reloadData();
}

void MediaCollectionViewController::mediaPickerSelectedAlbum(VRNMediaPickerController*,
                                                             const AlbumModelPtr& album) {
    // Caching is reset first because the preheat window describes positions in the album being
    // left.
    resetCachedAssets();
    albumModel = album;
    reload();
    if (albumModel) assetFetchResult = albumModel->assetFetchResult;
}

void MediaCollectionViewController::openSettings() {
    ui::Application::shared().openURL(CameraPresenter::kOpenSettingsURLString);
}

void MediaCollectionViewController::photoLibraryDidChange(const ph::Change& change) {
    auto details = change.changeDetailsForFetchResult(assetFetchResult);
    // No details means the change does not concern this page's items.
    if (!details) return;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto after = details->fetchResultAfterChanges;
    // Views may be touched only on the main thread, so the update is queued there. The page is
    // held weakly, as it may be gone by the time the block runs.
    platform::foundation::dispatch::main().async([weak, after] {
        auto self = std::static_pointer_cast<MediaCollectionViewController>(weak.lock());
        if (!self) return;
        self->assetFetchResult = after;
        // The items are fetched again before the reload, so that the grid asks for counts and
        // cells from the updated album.
        if (self->albumModel) self->albumModel->refetchItems();
        if (self->collectionView) self->collectionView->reloadData();
        self->resetCachedAssets();
    });
}

void MediaCollectionViewController::resetCachedAssets() {
    imageManager()->stopCachingImagesForAllAssets();
    // An empty rectangle makes the next pass treat its whole window as new. In a grid 600 high
    // scrolled to the top, the window's centre is at 300, beyond the threshold of 200, so that
    // pass does run.
    previousPreheatRect = gfx::Rect();
}

void MediaCollectionViewController::scrollViewDidScroll(ui::ScrollView*) {
    updateCachedAssets();
}

// Compares the rectangles by height only; the bands take x and width from the new one. Going from
// 0–1200 to 300–1500 adds 1200–1500 and removes 0–300. Rectangles that do not overlap are added
// and removed whole.
void MediaCollectionViewController::computeDifferenceBetweenRect(const gfx::Rect& o, const gfx::Rect& n,
                                                                 std::vector<gfx::Rect>& added,
                                                                 std::vector<gfx::Rect>& removed) {
    auto band = [&](double y0, double y1) { return gfx::Rect(n.origin.x, y0, n.width(), y1 - y0); };
    const bool intersects = o.maxY() > n.minY() && n.maxY() > o.minY();
    if (intersects) {
        if (n.maxY() > o.maxY()) added.push_back(band(o.maxY(), n.maxY()));
        if (o.minY() > n.minY()) added.push_back(band(n.minY(), o.minY()));
        if (n.maxY() < o.maxY()) removed.push_back(band(n.maxY(), o.maxY()));
        if (o.minY() < n.minY()) removed.push_back(band(o.minY(), n.minY()));
    } else {
        added.push_back(n);
        removed.push_back(o);
    }
}

std::vector<ph::AssetPtr> MediaCollectionViewController::assetsIn(const gfx::Rect& rect) const {
    std::vector<ph::AssetPtr> out;
    if (!albumModel || !collectionView) return out;
    for (const auto& a : collectionView->collectionViewLayout()->layoutAttributesForElementsInRect(rect)) {
        // The layout also reports headers and footers, which have no asset.
        if (!a.isCell()) continue;
        if (auto m = albumModel->getMediaModelAtIndex(a.indexPath.item))
            if (m->getMediaAsset()) out.push_back(m->getMediaAsset());
    }
    return out;
}

void MediaCollectionViewController::updateCachedAssets() {
    // Scroll callbacks can come while the page is not on screen, and nothing is cached then.
    if (!isViewLoaded() || !view()->window() || !collectionView) return;
    gfx::Rect preheat = collectionView->bounds();
    // The window reaches half a height beyond the visible area at both ends: for a grid 600 high
    // scrolled to 900 it spans 600 to 1800.
    preheat.origin.y -= preheat.height() / 2;
    preheat.size.height *= 2;
    const double delta = std::abs(preheat.midY() - previousPreheatRect.midY());
    // A pass runs only after the window has moved by more than a third of the grid's height, which
    // spares the layout query on small scroll steps.
    if (delta <= collectionView->bounds().height() / 3) return;
    std::vector<gfx::Rect> added, removed;
    computeDifferenceBetweenRect(previousPreheatRect, preheat, added, removed);
    std::vector<ph::AssetPtr> start, stop;
    for (const auto& r : added)
        for (auto& a : assetsIn(r))
            start.push_back(a);
    for (const auto& r : removed)
        for (auto& a : assetsIn(r))
            stop.push_back(a);
    AssetGridThumbnailSize = {260, 260};
    // Size, mode and options match those of the cells' requests, so that the cached pictures are
    // the ones the cells ask for.
    imageManager()->startCachingImagesForAssets(start, AssetGridThumbnailSize, ph::ContentMode::AspectFill,
                                                gridThumbOptions());
    imageManager()->stopCachingImagesForAssets(stop, AssetGridThumbnailSize, ph::ContentMode::AspectFill,
                                               gridThumbOptions());
    // Stored only when a pass has run, so small scroll steps add up until they cross the
    // threshold.
    previousPreheatRect = preheat;
}

std::optional<gfx::Size> MediaCollectionViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView*, ui::CollectionViewLayout*, const ui::IndexPath&) {
    // Taken from this page's own geometry, not from the static size that all pages share.
    return gfx::Size{m_geometry.itemSide, m_geometry.itemSide};
}

std::optional<double> MediaCollectionViewController::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    ui::CollectionView*, ui::CollectionViewLayout*, int) {
    return m_geometry.lineSpacing;
}

std::optional<double>
MediaCollectionViewController::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    ui::CollectionView*, ui::CollectionViewLayout*, int) {
    return m_geometry.interitemSpacing;
}

} // namespace mediapicker
