/*
 * Fills a horizontal strip of square thumbnails, acting as its own data source and delegate. Once
 * the item count is known, a requested cell takes its link from arrDataSource and gets its picture
 * either straight from the memory cache or from a load that finishes later. The cell's loadingLink
 * and hasPicture carry the state between these steps: the first rejects answers meant for an
 * earlier item, the second decides whether a tap may open the tile. An accepted tap ends in the
 * custom delegate, which receives the thumbnail's place and the model.
 */
#include "content/InspirationCollectionView.h"

#include "platform/foundation/Log.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/CollectionViewFlowLayout.h"

#include <filesystem>

namespace tintora {

using namespace platform::ui;

InspirationCollectionView::InspirationCollectionView(const Rect& frame)
    : CollectionView(frame, CollectionViewFlowLayout::create()) {}

void InspirationCollectionView::didCreate() {
    CollectionView::didCreate();
    // shared_from_this() needs an owning shared_ptr, which does not exist yet in a constructor, so
    // the strip registers itself here.
    auto self = std::static_pointer_cast<InspirationCollectionView>(
        std::static_pointer_cast<View>(shared_from_this()));
    setDataSource(self);
    setDelegate(self);
    auto layout = CollectionViewFlowLayout::create();
    layout->scrollDirection = ScrollDirection::Horizontal;
    setCollectionViewLayout(layout);
    showsHorizontalScrollIndicator = false;
    registerCellClass<InspirationCollectionViewCell>(InspirationCollectionViewCell::kReuseIdentifier);
    exclusiveTouch = true;
    accessibilityIdentifier = "inspirationCV";
}

void InspirationCollectionView::cancelImageLoads() {
    platform::net::WebImageManager::shared().cancelGroup(m_cancelGroup);
}

void InspirationCollectionView::hideCell(bool hide, std::int64_t index) {
    if (index < 0) return;
    auto cell = std::dynamic_pointer_cast<InspirationCollectionViewCell>(
        cellForItemAtIndexPath(IndexPath(0, int(index))));
    // An item without a cell at the moment is skipped, and nothing is remembered for when it gets
    // one.
    if (!cell) return;
    cell->setHidden(hide);
    cell->thumbImage->setHidden(hide);
}

int InspirationCollectionView::collectionViewNumberOfItemsInSection(CollectionView*, int) {
    // Asking for the count also reports emptiness to the delegate, so the empty state follows the
    // list without a separate call.
    if (auto d = customDelegate()) d->hideInspirationForEmptyCell(arrDataSource.empty());
    return int(arrDataSource.size());
}

std::shared_ptr<CollectionViewCell>
InspirationCollectionView::collectionViewCellForItemAtIndexPath(CollectionView* cv, const IndexPath& ip) {
    auto base = cv->dequeueReusableCell(InspirationCollectionViewCell::kReuseIdentifier, ip);
    auto cell = std::dynamic_pointer_cast<InspirationCollectionViewCell>(base);
    if (!cell || ip.item < 0 || ip.item >= int(arrDataSource.size())) return base;
    const std::string link = arrDataSource.at(std::size_t(ip.item))->strImageUrl;
    // Set before the cache is tried, so a load still running for the cell's previous item is
    // refused even when this picture is already at hand.
    cell->loadingLink = link;
    cell->hasPicture = false;
    if (auto cached = platform::net::WebImageManager::shared().imageFromMemoryCache(link)) {
        cell->thumbImage->setImage(cached);
        cell->hasPicture = true;
        cell->hideActivityIndicator();
        return cell;
    }
    // A reused cell would otherwise show its former picture until the new one arrives.
    cell->thumbImage->setImage(nullptr);
    cell->showActivityIndicator();
    std::weak_ptr<InspirationCollectionViewCell> weakCell = cell;
    platform::net::WebImageManager::shared().loadImageWithURL(
        link, platform::net::WebImageRetryFailed,
        [weakCell](const platform::graphics::ImagePtr& image, const std::string&, const std::string& url) {
            auto c = weakCell.lock();
            // A reused cell shows another item by now.
            if (!c || c->loadingLink != url) return;
            // A picture that cannot be had leaves the tile as it is: its indicator stays and
            // the tile cannot be opened.
            if (!image) return;
            c->thumbImage->setImage(image);
            c->hasPicture = true;
            c->hideActivityIndicator();
        },
        m_cancelGroup);
    return cell;
}

void InspirationCollectionView::collectionViewDidSelectItemAtIndexPath(CollectionView*, const IndexPath& ip) {
    auto d = customDelegate();
    auto cell = std::dynamic_pointer_cast<InspirationCollectionViewCell>(cellForItemAtIndexPath(ip));
    // Comes before the checks, so the delegate gets a null pointer when the item has no cell.
    if (d) d->updateCellToVisible(cell.get());
    if (!cell || ip.item < 0 || ip.item >= int(arrDataSource.size())) return;
    if (!cell->hasPicture || !cell->thumbImage->image()) {
        platform::foundation::log::info("TT: Image not loaded");
        return;
    }
    // The shared pointer holds the delegate's container through the conversion; without one the
    // strip's superview sets the coordinates.
    ViewPtr keep = d ? d->cellAnimationContainerView() : nullptr;
    View* container = keep ? keep.get() : superview();
    auto& thumb = *cell->thumbImage;
    const Rect rect = thumb.superview()->convertRectTo(thumb.frame(), container);
    if (d) d->selectedItem(ip.item, rect, arrDataSource.at(std::size_t(ip.item)));
}

std::optional<Size>
InspirationCollectionView::collectionViewLayoutSizeForItemAtIndexPath(CollectionView*, CollectionViewLayout*,
                                                                      const IndexPath&) {
    return Size{getCellWidth(), getCellWidth()};
}

std::optional<EdgeInsets>
InspirationCollectionView::collectionViewLayoutInsetForSectionAtIndex(CollectionView*, CollectionViewLayout*,
                                                                      int) {
    // The two 24s make up the 48 that spacing() takes off the width; change them together.
    return EdgeInsets{0, 24, 0, 24};
}

std::optional<double> InspirationCollectionView::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    CollectionView*, CollectionViewLayout*, int) {
    return spacing();
}

std::optional<double> InspirationCollectionView::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    CollectionView*, CollectionViewLayout*, int) {
    return spacing();
}

} // namespace tintora
