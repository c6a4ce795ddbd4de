/*
 * Shows the picked items as a horizontal strip, being its own data source and delegate. Cells are
 * filled from the list behind selectedMedia, and a drag reorders that same list in place. A long
 * press drives the drag: canMoveItemAt marks the tile, the move callback edits the list and sets
 * boolVideoSwaped, and dragEndedAt reloads and tells customDelegate if that flag was set. Removal
 * is only requested here, through the delegate's deselectItem. Code that changes the list
 * elsewhere must reload the strip, since nothing here watches it.
 */
#include "mediapicker/SelectedMediaCollectionView.h"

#include "mediapicker/ImageBundleInfo.h"
#include "mediapicker/SelectedMediaCellCollectionViewCell.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/photos/ImageManager.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Device.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Screen.h"

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;
namespace ph = platform::photos;

std::shared_ptr<SelectedMediaCollectionView> SelectedMediaCollectionView::create(const gfx::Rect& frame) {
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->scrollDirection = ui::ScrollDirection::Horizontal;
    return ui::make<SelectedMediaCollectionView>(frame, layout);
}

// Scales the tile with the screen from a reference width: 60 points at 320 on a phone, 92 at 768
// on a pad. A 400 point wide phone gives 75.
double SelectedMediaCollectionView::itemSide(double screenWidth, bool pad) {
    return pad ? screenWidth * 92 / 768 : screenWidth * 60 / 320;
}

void SelectedMediaCollectionView::didCreate() {
    CollectionView::didCreate();
    accessibilityIdentifier = "selectedMediaCollectionView";
    // shared_from_this works only once a shared pointer owns the view, so this wiring belongs here
    // and not in a constructor.
    auto self = std::static_pointer_cast<SelectedMediaCollectionView>(shared_from_this());
    setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    registerCellClass<SelectedMediaCellCollectionViewCell>(
        SelectedMediaCellCollectionViewCell::kReuseIdentifier);
    alwaysBounceHorizontal = true;
    showsHorizontalScrollIndicator = false;
    // No tile is selected yet. With -1 a first tap on tile 0 still counts as a change in
    // selectedMediaCellNo.
    selectedMediaCellIndex = -1;
    const double side = itemSide(ui::Screen::main().bounds().width(),
                                 ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad);
    szMusicCell = {side, side};
    // The view holds the recognizer, so its handler must hold the view weakly or neither would be
    // freed.
    std::weak_ptr<ui::View> weak = weak_from_this();
    m_longPress = ui::LongPressGestureRecognizer::create([weak](ui::LongPressGestureRecognizer& g) {
        if (auto s = std::static_pointer_cast<SelectedMediaCollectionView>(weak.lock()))
            s->handleLongPress(g);
    });
    m_longPress->minimumPressDuration = 0.3;
    addGestureRecognizer(m_longPress);
}

std::int64_t SelectedMediaCollectionView::getNumberOfCollectionViewCell() const {
    return selectedMedia ? static_cast<std::int64_t>(selectedMedia->size()) : 0;
}

int SelectedMediaCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView*, int) {
    // The count is kept as well as returned, because the size callback compares indices with it.
    // Asking for the count therefore also refreshes that value.
    intLastActiveCellIndex = getNumberOfCollectionViewCell();
    return static_cast<int>(intLastActiveCellIndex);
}

std::shared_ptr<ui::CollectionViewCell>
SelectedMediaCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView* cv,
                                                                  const ui::IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<SelectedMediaCellCollectionViewCell>(
        cv->dequeueReusableCell(SelectedMediaCellCollectionViewCell::kReuseIdentifier, ip));
    // The list may have shrunk since the strip last counted it. Such an index gets the cell
    // unfilled instead of reading past the end of the list.
    if (!cell || ip.item < 0 || ip.item >= getNumberOfCollectionViewCell()) return cell;
    cell->selectedCellContainerView->setClipsToBounds(true);
    cell->selectedCellContainerView->setCornerRadius(3);
    cell->selectedCellContainerView->setBorderColor(gfx::Color::white());
    // Clears the 1.5 point border that canMoveItemAt draws, so a reload after a drag also removes
    // the mark.
    cell->selectedCellContainerView->setBorderWidth(0);
    cell->viewMediaDuration->setClipsToBounds(true);
    // Shaded with the host app's own picture, tiled; the cell's plain shade stays without it.
    if (auto shade = ui::NamedImages::imageNamed(ImageBundleInfo::kDurationShadeImage,
                                                 platform::foundation::Bundle::main()))
        cell->viewMediaDuration->setBackgroundColor(gfx::Color::pattern(shade));
    cell->setHidden(false);
    const MediaPtr m = (*selectedMedia)[static_cast<std::size_t>(ip.item)];
    auto asset = m->getAsset();
    cell->selectedAssetDuartion->updateTimeLabel(asset ? static_cast<std::int32_t>(asset->duration()) : 0);
    const bool photo = m->getMediaType() == 1;
    // Both states are set every time because a reused cell may have shown the other kind. A photo
    // loses the icon and the time but keeps the shaded bar.
    cell->imgViewMediaType->setAlpha(photo ? 0 : 1);
    cell->selectedAssetDuartion->setHidden(photo);
    cell->viewMediaDuration->setHidden(false);
    cell->selectedAssetID = m->getMediaIdentifier().value_or("");
    cell->accessibilityIdentifier = std::string(SelectedMediaCellCollectionViewCell::kReuseIdentifier) +
                                    (asset ? asset->originalFilename() : "");
    cell->crossButton->accessibilityIdentifier = "btnCancelSelectedVideoAction:" + cell->selectedAssetID;
    std::weak_ptr<ui::View> weakStrip = weak_from_this();
    // Replaces the callback left from the cell's earlier use. The strip is held weakly, since it
    // holds the cells that hold this callback.
    cell->crossBtnEvent = [weakStrip](const std::string& id) {
        auto strip = std::static_pointer_cast<SelectedMediaCollectionView>(weakStrip.lock());
        if (!strip) return;
        if (auto d = strip->customDelegate.lock()) d->deselectItem(id);
    };
    // A reused cell still has its former picture, which would show under the new identifier until
    // the request answers.
    cell->imgViewMedia->setImage(nullptr);
    const gfx::Size thumbnailSize{200, 200};
    // The picker's own decoded picture is preferred when it can serve this asset at this size and
    // mode. Only otherwise is the photo library asked.
    if (asset && pickedImages && pickedImages->serves(asset, thumbnailSize, ph::ContentMode::AspectFill)) {
        std::weak_ptr<SelectedMediaCellCollectionViewCell> weakCell = cell;
        const std::string id = cell->selectedAssetID;
        pickedImages->request(asset, thumbnailSize, ph::ContentMode::AspectFill,
                              [weakCell, id](gfx::ImagePtr image) {
                                  auto c = weakCell.lock();
                                  // The cell may have been given to another item while the request
                                  // ran. If it was asked for item A and now shows B, the
                                  // identifiers differ and the late picture is dropped. A null
                                  // image leaves what is shown alone.
                                  if (c && image && c->selectedAssetID == id)
                                      c->imgViewMedia->setImage(image);
                              });
    } else if (asset) {
        ph::ImageRequestOptions options;
        // Opportunistic delivery may call back more than once, first with a rough picture and then
        // a better one, so the handler must bear repeated calls.
        options.deliveryMode = ph::ImageRequestDeliveryMode::Opportunistic;
        // A picked cloud-only item's thumbnail comes from the cloud; the original is brought
        // in by the import, with its progress.
        options.networkAccessAllowed = true;
        std::weak_ptr<SelectedMediaCellCollectionViewCell> weakCell = cell;
        const std::string id = cell->selectedAssetID;
        ph::ImageManager::defaultManager().requestImageForAsset(
            asset, thumbnailSize, ph::ContentMode::AspectFill, options,
            [weakCell, id](gfx::ImagePtr image, const ph::ImageRequestInfo&) {
                auto c = weakCell.lock();
                if (c && image && c->selectedAssetID == id) c->imgViewMedia->setImage(image);
            });
    }
    return cell;
}

std::optional<gfx::Size> SelectedMediaCollectionView::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView*, ui::CollectionViewLayout*, const ui::IndexPath& ip) {
    if (ip.item > intLastActiveCellIndex) return gfx::Size{1, 1};
    return szMusicCell;
}

std::optional<gfx::EdgeInsets>
SelectedMediaCollectionView::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView*,
                                                                        ui::CollectionViewLayout*, int) {
    return gfx::EdgeInsets{5, 10, 5, 10};
}

std::optional<double> SelectedMediaCollectionView::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    ui::CollectionView*, ui::CollectionViewLayout*, int) {
    return 0.0;
}

void SelectedMediaCollectionView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView* cv,
                                                                         const ui::IndexPath& ip) {
    // Drops the collection view's own selection, leaving selectedMediaCellIndex as the strip's
    // record of the chosen tile.
    cv->deselectItemAtIndexPath(ip, false);
    selectedMediaCellNo(ip.item);
}

void SelectedMediaCollectionView::showLastItem() {
    // Pending layout is finished first so that the scroll works from current positions. An empty
    // strip is skipped, as its last index would be -1.
    layoutIfNeeded();
    const int n = collectionViewNumberOfItemsInSection(this, 0);
    if (n > 0)
        scrollToItemAtIndexPath(platform::ui::IndexPath::forItem(n - 1, 0),
                                platform::ui::CollectionViewScrollPosition::Right, true);
}

void SelectedMediaCollectionView::selectedMediaCellNo(std::int64_t index) {
    // A repeated tap on the current tile stops here too, which saves a reload and the picture
    // requests it would bring.
    if (index >= getNumberOfCollectionViewCell() || index == selectedMediaCellIndex || index < 0) return;
    selectedMediaCellIndex = index;
    reloadData();
}

// Moves one item rather than exchanging two; the items between shift by one place. With A B C D,
// moving 0 to 2 removes A, leaving B C D, then inserts it at 2 for B C A D. The target needs no
// correction after the removal, and as it is below the old count it is at most the end of the
// shortened list.
void SelectedMediaCollectionView::swapMusicPropertyFirstIndex(std::int64_t a, std::int64_t b) {
    const std::int64_t n = getNumberOfCollectionViewCell();
    if (std::min(a, b) < 0 || std::max(a, b) >= n) return;
    platform::foundation::log::logf(platform::foundation::log::Level::Debug, "Strip move %ld => %ld",
                                    static_cast<long>(a), static_cast<long>(b));
    auto item = (*selectedMedia)[static_cast<std::size_t>(a)];
    selectedMedia->erase(selectedMedia->begin() + a);
    selectedMedia->insert(selectedMedia->begin() + b, item);
}

std::string SelectedMediaCollectionView::setTime(std::int32_t seconds) {
    const int h = seconds / 3600, m = (seconds % 3600) / 60, s = seconds % 60;
    if (h != 0) return std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s);
    if (m > 0) return std::to_string(m) + ":" + std::to_string(s);
    return std::to_string(s) + " s";
}

// Answers whether a drag may start and also prepares it, so it is not a plain query. The border is
// drawn only if the tile currently has a cell; the indices are recorded either way.
bool SelectedMediaCollectionView::canMoveItemAt(std::int64_t index) {
    if (index < 0 || index >= getNumberOfCollectionViewCell()) return false;
    if (auto cell = std::dynamic_pointer_cast<SelectedMediaCellCollectionViewCell>(
            cellForItemAtIndexPath({0, static_cast<int>(index)})))
        cell->selectedCellContainerView->setBorderWidth(1.5);
    selectedMediaCellIndex = index;
    intDragFrom = index;
    return true;
}

void SelectedMediaCollectionView::dragBeganAt(std::int64_t index) {
    if (index >= 0 && index < getNumberOfCollectionViewCell() && index != selectedMediaCellIndex) {
        selectedMediaCellIndex = index;
        boolVideoSwaped = false;
    }
}

void SelectedMediaCollectionView::dragEndedAt(std::int64_t index) {
    intDragTo = index;
    selectedMediaCellIndex = index;
    // The flag is copied and cleared before the reload and the delegate call, so that whatever
    // they trigger starts with a clean state. The delegate hears of a drag only if the order was
    // edited.
    const bool moved = boolVideoSwaped;
    boolVideoSwaped = false;
    reloadData();
    // The pick numbers on the pages follow the strip's order.
    if (moved)
        if (auto d = customDelegate.lock()) d->selectedMediaDidMove();
}

bool SelectedMediaCollectionView::collectionViewCanMoveItemAtIndexPath(ui::CollectionView*,
                                                                       const ui::IndexPath& ip) {
    return canMoveItemAt(ip.item);
}

void SelectedMediaCollectionView::collectionViewMoveItemAtIndexPath(ui::CollectionView*,
                                                                    const ui::IndexPath& from,
                                                                    const ui::IndexPath& to) {
    // A drop on the tile's own place leaves the flag unset, so the delegate is not told of a move
    // that changed nothing.
    if (to.item >= getNumberOfCollectionViewCell() || from.item == to.item) return;
    boolVideoSwaped = true;
    swapMusicPropertyFirstIndex(from.item, to.item);
    selectedMediaCellIndex = to.item;
}

void SelectedMediaCollectionView::handleLongPress(ui::LongPressGestureRecognizer& g) {
    const gfx::Point p = g.locationInView(this);
    switch (g.state()) {
    case ui::GestureState::Began: {
        auto ip = indexPathForItemAtPoint(p);
        // A press between tiles, or one whose drag is refused, ends here. The later states of the
        // same press then find no moving item.
        if (!ip || !beginInteractiveMovementForItemAtIndexPath(*ip)) return;
        dragBeganAt(ip->item);
        break;
    }
    case ui::GestureState::Changed:
        updateInteractiveMovementTargetPosition(p);
        break;
    case ui::GestureState::Ended: {
        if (!isMovingItem()) return;
        updateInteractiveMovementTargetPosition(p);
        endInteractiveMovement();
        auto ip = indexPathForItemAtPoint(p);
        // dragEndedAt comes last because it reads and clears the flag set by the move callback. A
        // finger lifted between tiles gives no index path, so the last recorded index is used
        // instead.
        dragEndedAt(ip ? ip->item : selectedMediaCellIndex);
        break;
    }
    default:
        // An interrupted gesture also goes through dragEndedAt, which removes the border and
        // reports a move if one was already made in the list.
        if (isMovingItem()) {
            cancelInteractiveMovement();
            dragEndedAt(selectedMediaCellIndex);
        }
        break;
    }
}

} // namespace mediapicker
