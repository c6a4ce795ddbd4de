/*
 * Fills the filter strip for one category and turns taps into filter choices. Row 0 needs no
 * lookup image; a cell for another row starts with a placeholder, loads its lookup image, has
 * customDelegate render a preview on a background queue and shows it on the main queue. Both
 * callbacks compare the cell's category, row and serial first, because the cell may have been set
 * up anew in the meantime. A tap moves the white border from intDeSelectedCell to the tapped row
 * and then reports the row.
 */
#include "photoeditor/FilterCollectionView.h"

#include "photoeditor/VRNFilterManager.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/Screen.h"
#include "ui/ImageEffects.h"
#include "vrnkit/VRNInternetConnection.h"

namespace tintora {

namespace ui = platform::ui;
namespace dispatch = platform::foundation::dispatch;
using platform::graphics::ImagePtr;

FilterCollectionView::FilterCollectionView(const ui::Rect& frame)
    : CollectionView(frame, std::make_shared<FilterFlowLayout>()) {}

// Set-up runs here and not in the constructor because initialize uses shared_from_this, which
// needs an object already owned by a shared_ptr.
void FilterCollectionView::didCreate() {
    CollectionView::didCreate();
    initialize();
}

void FilterCollectionView::initialize() {
    intSelectedCell = 0;
    auto self = std::static_pointer_cast<FilterCollectionView>(
        std::static_pointer_cast<ui::View>(shared_from_this()));
    // The strip is its own data source and delegate, so the counts, sizes and insets asked for
    // during layout come from the fields of this object.
    setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self)));
    auto layout = std::make_shared<FilterFlowLayout>();
    layout->scrollDirection = ui::ScrollDirection::Horizontal;
    setCollectionViewLayout(layout);
    registerCellClass<FilterCollectionViewCell>(FilterCollectionViewCell::kReuseIdentifier);
    alwaysBounceHorizontal = true;
    showsHorizontalScrollIndicator = false;
    setBackgroundColor(ui::Color::clear());
    accessibilityIdentifier = "filterCollectionView";
}

// The offset is read before the reload and put back without animation, so a reload does not throw
// the user back to the start of the strip.
void FilterCollectionView::reloadSections(const std::vector<int>& sections) {
    const ui::Point offset = contentOffset();
    CollectionView::reloadSections(sections);
    setContentOffset(offset, false);
}

// The estimate takes 54 points for a cell and 20 for a gap. In a width of 375, 5 cells give 80 +
// 270 = 350 and an inset of 12.5 on either side; 6 cells give 424, which is too wide, so the inset
// falls back to 10.
double FilterCollectionView::horizontalInsetFor(std::int64_t n, double width) {
    const double estimate = (kLayoutDefaultSpacing + 10) * double(n - 1) + kCellSide * double(n);
    return estimate > width ? 10 : (width - estimate) / 2;
}

int FilterCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView*, int) {
    return int(std::max<std::int64_t>(0, intNumberOfCell));
}

// Changes the border in place, without a reload. If no cell of the expected type is found for the
// row, nothing happens.
void FilterCollectionView::setHighlight(std::int64_t row, bool on) {
    if (auto cell = std::dynamic_pointer_cast<FilterCollectionViewCell>(
            cellForItemAtIndexPath(ui::IndexPath(0, int(row)))))
        cell->imgView->setBorderWidth(on ? 1 : 0);
}

std::shared_ptr<ui::CollectionViewCell>
FilterCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView* cv, const ui::IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<FilterCollectionViewCell>(
        cv->dequeueReusableCell(FilterCollectionViewCell::kReuseIdentifier, ip));
    if (!cell) return cv->dequeueReusableCell(FilterCollectionViewCell::kReuseIdentifier, ip);
    const std::int64_t row = ip.item;
    const std::int64_t category = intCategory;
    cell->accessibilityIdentifier = "FilterCell" + std::to_string(row);
    cell->imgView->setBorderWidth(0);
    // The new serial makes any callback from an earlier set-up of this cell fail standsFor, even
    // if it was for the same category and row. It is taken before the old load is cancelled, so a
    // callback that still slips through is already out of date.
    const std::uint64_t serial = cell->setUpFor(category, row);
    platform::net::WebImageManager::shared().cancelGroup(cell->loadGroup());
    // Row 0 has its own fixed picture, so it is finished here without a load, and its border
    // depends on intSelectedCell alone.
    if (row == 0) {
        cell->hideActivityIndicator();
        cell->imgView->setImage(
            ImageEffects::vrn_imageWithName("PE_Filters_None", platform::foundation::Bundle::main()));
        if (intSelectedCell == 0) cell->imgView->setBorderWidth(1);
    } else {
        cell->imgView->setImage(
            ImageEffects::vrn_imageWithName("overlay_placeholder", platform::foundation::Bundle::main()));
        cell->showActivityIndicator();
        const std::string url =
            VRNFilterManager::sharedInstance().getPathForFilterImage(int(category), int(row));
        // Weak references keep a slow download from holding the cell or the strip in memory after
        // the panel has gone.
        std::weak_ptr<FilterCollectionViewCell> weakCell = cell;
        std::weak_ptr<FilterCollectionView> weakSelf = std::static_pointer_cast<FilterCollectionView>(
            std::static_pointer_cast<ui::View>(shared_from_this()));
        platform::net::WebImageManager::shared().loadImageWithURL(
            url, platform::net::WebImageHighPriority,
            [weakCell, weakSelf, category, row, serial](const ImagePtr& image, const std::string&,
                                                        const std::string&) {
                auto c = weakCell.lock();
                // A cell that has moved on is left untouched, spinner included, because the
                // spinner now belongs to the newer set-up.
                if (!c || !c->standsFor(category, row, serial)) return;
                // Only a lookup table is a look: a failed answer or an image of any
                // other size leaves the placeholder, and nothing is loading any more.
                if (!image || image->pixelWidth() != VRNFilterManager::kLookupImageSide ||
                    image->pixelHeight() != VRNFilterManager::kLookupImageSide) {
                    c->hideActivityIndicator();
                    return;
                }
                c->filterImage->setImage(image);
                c->hideActivityIndicator();
                auto self = weakSelf.lock();
                if (!self) return;
                auto delegate = self->customDelegate();
                if (!delegate) return;
                // Rendering runs on a background queue so that scrolling is not held up. The
                // delegate is captured by a strong reference and so lives until the rendering is
                // done; its getThumbnailForFilterIndex must cope with being called off the main
                // thread.
                dispatch::global(dispatch::Priority::High)
                    .async([weakCell, weakSelf, delegate, category, row, serial, image] {
                        ImagePtr preview = delegate->getThumbnailForFilterIndex(row, category, image);
                        dispatch::main().async([weakCell, weakSelf, category, row, serial, preview] {
                            auto c = weakCell.lock();
                            auto s = weakSelf.lock();
                            // Checked again because the cell can be reused while the preview is
                            // being rendered. A null preview leaves the placeholder in place.
                            if (!c || !s || !preview || !c->standsFor(category, row, serial)) return;
                            c->imgView->setImage(preview);
                            // Row numbers repeat in every category, so the selected row gets its
                            // border only while the strip shows the category that was applied.
                            // Without the second test, row 3 would look selected in each category.
                            if (row == s->intSelectedCell && s->intAppliedCategory == s->intCategory)
                                c->imgView->setBorderWidth(1);
                        });
                    });
            },
            cell->loadGroup());
    }
    cell->imgView->setClipsToBounds(true);
    return cell;
}

void FilterCollectionView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView*,
                                                                  const ui::IndexPath& ip) {
    const std::int64_t row = ip.item;
    // A filter can be applied only once its lookup image has been downloaded; row 0 has none to
    // wait for.
    const bool ready =
        row == 0 || VRNFilterManager::sharedInstance().isImageDownloaded(int(row), int(intCategory));
    // The tap is dropped with selection and border unchanged. The alert appears only when offline;
    // when online, the user can simply tap again once the image has arrived.
    if (!ready) {
        auto& connection = vrnkit::VRNInternetConnection::sharedInstance();
        if (!connection.isInternetConnected()) connection.showNoInternetAlert();
        return;
    }
    ui::View::setAnimationsEnabled(true);
    auto visible = indexPathsForVisibleItems();
    auto isVisible = [&](std::int64_t r) {
        for (const auto& v : visible)
            if (v.item == r) return true;
        return false;
    };
    // The old border is cleared before the new one is set, so tapping the selected row again ends
    // with its border on. A row off screen is reloaded instead, and the range test is needed
    // because the old row may come from a category with more filters, where its index would now be
    // invalid.
    if (isVisible(intDeSelectedCell))
        setHighlight(intDeSelectedCell, false);
    else if (intDeSelectedCell >= 0 && intDeSelectedCell < intNumberOfCell)
        reloadItems({ui::IndexPath(0, int(intDeSelectedCell))});
    if (isVisible(row))
        setHighlight(row, true);
    else if (row < intNumberOfCell)
        reloadItems({ip});
    // Stored before the delegate is told, so that code run from filterSelected already sees the
    // new selection.
    intSelectedCell = row;
    if (auto d = customDelegate()) d->filterSelected(row);
    scrollToItemAtIndexPath(ip, ui::CollectionViewScrollPosition::CenteredHorizontally, true);
    // The row just chosen is the one whose border the next tap has to clear.
    intDeSelectedCell = row;
    lastSelectedPath = ip;
}

std::optional<platform::graphics::Size> FilterCollectionView::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView*, ui::CollectionViewLayout*, const ui::IndexPath&) {
    return szCell;
}

std::optional<platform::graphics::EdgeInsets>
FilterCollectionView::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView*,
                                                                 ui::CollectionViewLayout*, int) {
    const double side = horizontalInsetFor(intNumberOfCell, bounds().width());
    return platform::graphics::EdgeInsets{0, side, 0, side};
}

std::optional<double> FilterCollectionView::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    ui::CollectionView*, ui::CollectionViewLayout*, int) {
    // In a flow layout that scrolls sideways, line spacing is the horizontal gap between columns;
    // the interitem spacing below applies vertically within a column.
    return kLineSpacing;
}

std::optional<double> FilterCollectionView::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    ui::CollectionView*, ui::CollectionViewLayout*, int) {
    return kItemSpacing;
}

} // namespace tintora
