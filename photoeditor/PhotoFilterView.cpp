/*
 * Shows the filter picker, a row of category tabs above a strip of filter previews, and passes the
 * chosen filter's lookup image to the delegate. Two pairs of indexes carry the state: the category
 * on show with its highlighted cell, and the applied category with its filter, which stays put
 * while the user browses. A tapped filter applies at once and asks for a tone reset. A restored
 * one may still need its look downloaded, so it stays pending until a fetch or a strip preview
 * brings it. Call initPhotoFilterView before selecting categories, because it creates the tab bar.
 */
#include "photoeditor/PhotoFilterView.h"

#include "projects/services/PhotoEditorProject.h"
#include "projects/services/ProjectManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::ImagePtr;
using platform::graphics::Size;

PhotoFilterView::~PhotoFilterView() {
    platform::foundation::log::debug("dealloc PhotoFilterView");
}

void PhotoFilterView::didCreate() {
    setBackgroundColor(ui::Color(0.06, 0.06, 0.06, 1));
    accessibilityIdentifier = "viewPhotoFilter";
    viewCatagoryContainer = ui::View::create(ui::Rect(0, 0, bounds().width(), kTabHeight));
    viewCatagoryContainer->autoresizingMask = ui::FlexibleWidth;
    addSubview(viewCatagoryContainer);
    // The strip's height is held to at least 1 point, so a view created with no height still gives
    // it a valid frame; layoutSubviews sets the real one.
    filterCollectionView = FilterCollectionView::initWithFrame(
        ui::Rect(0, kTabHeight, bounds().width(), std::max(1.0, bounds().height() - kTabHeight)));
    addSubview(filterCollectionView);
}

void PhotoFilterView::layoutSubviews() {
    const double w = bounds().width(), h = bounds().height();
    viewCatagoryContainer->setFrame(ui::Rect(0, 4, w, kTabHeight));
    const double stripHeight = FilterCollectionView::kCellSide + 6;
    // Centres the strip in the space left under the tabs: with 20 points to spare it moves down by
    // 10. When the panel is too short the offset stops at 0, so the strip never slides up over the
    // tabs.
    filterCollectionView->setFrame(
        ui::Rect(0, kTabHeight + 4 + std::max(0.0, (h - kTabHeight - 4 - stripHeight) / 2), w, stripHeight));
    // Layout can run before initPhotoFilterView has made the tab bar.
    if (filterTabToolBar) filterTabToolBar->setFrame(viewCatagoryContainer->bounds());
}

// Titles keep the catalogue's order and count, because a tab's index is used directly as its
// category index.
std::vector<std::string> PhotoFilterView::tabTitles() {
    auto titles = VRNFilterManager::sharedInstance().getToolBarItems();
    // Raises the first byte only, so "film" becomes "Film". The cast matters: passing a negative
    // char to toupper is undefined behaviour.
    for (auto& t : titles)
        if (!t.empty()) t[0] = char(std::toupper(static_cast<unsigned char>(t[0])));
    return titles;
}

// Fixes the shorter side and scales the longer one to keep the proportions: a 3000 by 2000 photo
// gets 1.5 times the short side as its width. An empty size yields a square, which also avoids
// dividing by zero.
Size PhotoFilterView::thumbnailSizeFor(Size s) {
    if (s.width <= 0 || s.height <= 0) return Size{kThumbnailShortSide, kThumbnailShortSide};
    if (s.width > s.height) return Size{kThumbnailShortSide * s.width / s.height, kThumbnailShortSide};
    if (s.width < s.height) return Size{kThumbnailShortSide, kThumbnailShortSide * s.height / s.width};
    return Size{kThumbnailShortSide, kThumbnailShortSide};
}

// Picks the cell to highlight in the category on show. With filter 5 of category 2 applied,
// category 2 gives 5 and category 0 gives -1, meaning no cell. With filter 0 applied, cell 0 is
// highlighted whichever category is shown.
std::int64_t PhotoFilterView::highlightedFilterFor(std::int64_t shown, std::int64_t appliedCategory,
                                                   std::int64_t appliedFilter) {
    if (shown == appliedCategory) return appliedFilter;
    return appliedFilter == 0 ? 0 : -1;
}

// Needs the view to be owned by a shared_ptr already, since shared_from_this supplies the
// delegates registered below.
void PhotoFilterView::initPhotoFilterView() {
    auto& catalogue = VRNFilterManager::sharedInstance();
    auto self = std::static_pointer_cast<PhotoFilterView>(shared_from_this());
    catalogue.setFilterManger(std::static_pointer_cast<VRNFilterManagerDelegate>(self));
    if (catalogue.getNumberOfFilterCategory() > 0)
        filterCollectionView->setIntNumberOfCell(catalogue.getNumberOfFiltersOfCategory(0));
    filterCollectionView->setCustomDelegate(std::static_pointer_cast<FilterCollectionViewDelegate>(self));
    intCategory = intFilter = selectedCategoryOfFilter = selectedFilter = 0;
    filterTabToolBar = VRNTabToolbar::initWithToolInfo<FilterTabToolBar>(tabTitles());
    filterTabToolBar->updateToolBarSize(bounds().width(), filterTabToolBar->bounds().height());
    filterTabToolBar->setFrame(viewCatagoryContainer->bounds());
    filterTabToolBar->autoresizingMask = ui::FlexibleWidth;
    filterTabToolBar->setCustomDelegate(std::static_pointer_cast<VRNTabToolbarDelegate>(self));
    viewCatagoryContainer->addSubview(filterTabToolBar);
    // The indexes were zeroed above, so if this selection is reported back as a press of tab 0,
    // categorySelectedManullay returns without reloading the strip.
    filterTabToolBar->selectDefaultTool(0);
}

// Rebuilds the preview source from originalImage and takes the applied filter from the active
// project. Without an original image nothing changes; without a stored filter the current
// selection stays.
void PhotoFilterView::resetThumbImage() {
    if (!originalImage) return;
    const Size points = thumbnailSizeFor(originalImage->size());
    const double scale = ui::Screen::main().scale();
    // Resizes in pixels, then tags the result with the screen scale so that it still measures in
    // points: at scale 3, a 60-point side becomes 180 pixels.
    imgThumbnail = platform::graphics::ImageUtils::resize(
        originalImage, int(std::lround(points.width * scale)), int(std::lround(points.height * scale)));
    if (imgThumbnail) imgThumbnail = imgThumbnail->withScale(scale);
    VRNFilterManager::sharedInstance().setOriginalImage(imgThumbnail);
    intCategory = 0;
    if (auto project = ProjectManager::shared().activeProjectAs<PhotoEditorProject>())
        if (auto filter = project->filter) {
            selectedFilter = filter->filterIndex;
            selectedCategoryOfFilter = filter->categoryIndex;
        }
    auto& strip = *filterCollectionView;
    strip.intNumberOfCell = VRNFilterManager::sharedInstance().getNumberOfFiltersOfCategory(0);
    strip.intSelectedCell = selectedFilter;
    strip.intDeSelectedCell = 0;
    strip.intCategory = 0;
    strip.intAppliedCategory = selectedCategoryOfFilter;
    // Forgets the old cell position, so a later category switch does not scroll to a path from
    // before the reset.
    strip.lastSelectedPath.reset();
    strip.reloadData();
    if (strip.intNumberOfCell > 0)
        strip.scrollToItemAtIndexPath(ui::IndexPath(0, 0),
                                      ui::CollectionViewScrollPosition::CenteredHorizontally, false);
}

bool PhotoFilterView::shouldSelectTabToolPressed(long) {
    return true;
}

void PhotoFilterView::tabToolPressed(long index) {
    categorySelectedManullay(index);
}

// Switches the category on show without touching the applied filter. The strip is reloaded twice,
// first with no cells and then with the new category's count, and stays transparent until the
// second reload.
void PhotoFilterView::categorySelectedManullay(std::int64_t i) {
    // Choosing the category already on show does nothing; selectCategory gets past this check by
    // setting intCategory to -1.
    if (i == intCategory) return;
    intCategory = i;
    intFilter = highlightedFilterFor(i, selectedCategoryOfFilter, selectedFilter);
    auto strip = filterCollectionView;
    strip->intNumberOfCell = 0;
    strip->intCategory = i;
    strip->intSelectedCell = intFilter;
    strip->setAlpha(0);
    auto& app = ui::Application::shared();
    // Touches stay blocked across both reloads. The calls must balance: the count goes to 1 here,
    // to 2 in the first completion, back to 1 as that completion ends, and to 0 in the second. If
    // the view is gone after the first reload, the early exit releases this one.
    app.beginIgnoringInteractionEvents();
    std::weak_ptr<PhotoFilterView> weak = std::static_pointer_cast<PhotoFilterView>(shared_from_this());
    strip->performBatchUpdates(
        [strip] { strip->reloadSections({0}); },
        [weak, strip, i](bool) {
            auto self = weak.lock();
            if (!self) {
                ui::Application::shared().endIgnoringInteractionEvents();
                return;
            }
            strip->intNumberOfCell = VRNFilterManager::sharedInstance().getNumberOfFiltersOfCategory(int(i));
            ui::Application::shared().beginIgnoringInteractionEvents();
            strip->performBatchUpdates(
                [strip] {
                    strip->reloadSections({0});
                    strip->setAlpha(1);
                },
                [weak, strip, i](bool finished) {
                    auto self = weak.lock();
                    // Only the applied category has a chosen cell worth scrolling to; in the other
                    // cases the strip returns to its start.
                    if (self && finished && i == self->selectedCategoryOfFilter && strip->lastSelectedPath) {
                        const auto path = *strip->lastSelectedPath;
                        // The remembered path must fit the current count: with 9 cells the last
                        // valid item is 8, so item 9 is logged instead of scrolled to.
                        if (path.item < strip->intNumberOfCell) {
                            strip->scrollToItemAtIndexPath(
                                path, ui::CollectionViewScrollPosition::CenteredHorizontally, true);
                        } else {
                            char line[96];
                            std::snprintf(line, sizeof line, "CRASH ISSUE:\nCatagory %ld => %ld %ld",
                                          long(self->intAppliedCategory), long(path.item),
                                          long(strip->intNumberOfCell));
                            platform::foundation::log::error(line);
                        }
                    } else {
                        // The start of the content lies at minus the left inset: an inset of 8
                        // gives an offset of -8.
                        strip->setContentOffset({-strip->contentInset().left, strip->contentOffset().y},
                                                true);
                    }
                    ui::Application::shared().endIgnoringInteractionEvents();
                });
            ui::Application::shared().endIgnoringInteractionEvents();
        });
}

// Handles a filter picked in the category on show, applying it with a tone reset.
void PhotoFilterView::filterSelected(std::int64_t filterIndex) {
    intFilter = selectedFilter = filterIndex;
    selectedCategoryOfFilter = intCategory;
    // A tapped filter replaces any restored one that was still on its way.
    m_restorePending = false;
    // Makes replies to earlier fetches stale, so a late one cannot act on the new choice.
    ++m_restoreSerial;
    // Taken out before applying and called last, so a waiting retry runs once, with the new filter
    // already in place. It gets true because no look is awaited any more.
    auto done = std::exchange(m_retryDone, nullptr);
    applyFilter(1.0, true);
    if (done) done(true);
}

// Applies a filter with its category given, leaving the tone settings alone. It then starts a
// download if the look is not there yet.
void PhotoFilterView::filterSelected(std::int64_t filterIndex, std::int64_t category) {
    intFilter = selectedFilter = filterIndex;
    selectedCategoryOfFilter = category;
    applyFilter(1.0, false);
    ++m_restoreSerial;
    m_retryDone = nullptr;
    // Filter 0 needs no download, so it is never pending.
    m_restorePending = filterIndex != 0 &&
                       !VRNFilterManager::sharedInstance().isImageDownloaded(int(filterIndex), int(category));
    if (m_restorePending) fetchRestoredLook(filterIndex, category);
}

void PhotoFilterView::fetchRestoredLook(std::int64_t filterIndex, std::int64_t category) {
    // Mind the argument order: this call takes the category first, while the other catalogue calls
    // here that take both start with the filter index.
    const std::string url =
        VRNFilterManager::sharedInstance().getPathForFilterImage(int(category), int(filterIndex));
    std::weak_ptr<PhotoFilterView> weak = std::static_pointer_cast<PhotoFilterView>(shared_from_this());
    const std::uint64_t serial = m_restoreSerial;
    platform::net::WebImageManager::shared().loadImageWithURL(
        url, platform::net::WebImageHighPriority | platform::net::WebImageRetryFailed,
        [weak, filterIndex, category, serial](const ImagePtr& image, const std::string& error,
                                              const std::string&) {
            auto self = weak.lock();
            // A reply counts only while its serial is current. A fetch sent at serial 3 is dropped
            // once a tap has raised it to 4.
            if (!self || serial != self->m_restoreSerial) return;
            const bool recorded = image && VRNFilterManager::sharedInstance().recordLookupImageOfFilter(
                                               int(filterIndex), int(category), image);
            if (!recorded)
                platform::foundation::log::warning("The restored filter's look could not be fetched: " +
                                                   error);
            else
                self->lookArrived(filterIndex, category);
            // The look may also have come by another way meanwhile (the strip's previews).
            auto done = std::move(self->m_retryDone);
            // A moved-from std::function has no guaranteed state, so it is cleared explicitly, and
            // before the call, so the callback may itself start another retry.
            self->m_retryDone = nullptr;
            if (done) done(!self->m_restorePending);
        });
}

// Both the download and the strip's previews end here, so calls for other filters are normal and
// ignored: while filter 4 of category 2 is awaited, a preview of filter 5 changes nothing.
// Clearing the pending flag turns a second arrival into a no-op.
void PhotoFilterView::lookArrived(std::int64_t filterIndex, std::int64_t category) {
    if (!m_restorePending || selectedFilter != filterIndex || selectedCategoryOfFilter != category) return;
    // applyFilter reads the look from the catalogue, so it must be stored there before the wait
    // can end.
    if (!VRNFilterManager::sharedInstance().isImageDownloaded(int(filterIndex), int(category))) return;
    // The project's look, however it came: show it, keeping every tone setting.
    m_restorePending = false;
    applyFilter(1.0, false);
}

// Answers true at once when nothing is pending; otherwise the callback is held until the new fetch
// replies or a tap replaces the filter. One callback is held at a time.
void PhotoFilterView::retryRestoredLook(std::function<void(bool arrived)> done) {
    if (!m_restorePending) {
        if (done) done(true);
        return;
    }
    m_retryDone = std::move(done);
    fetchRestoredLook(selectedFilter, selectedCategoryOfFilter);
}

void PhotoFilterView::applyFilter(double, bool shouldResetTune) {
    intAppliedCategory = selectedCategoryOfFilter;
    filterCollectionView->intAppliedCategory = selectedCategoryOfFilter;
    // The selection, not the strip's highlight: a category switched meanwhile sets the
    // highlight to -1 while the applied filter stays what it was.
    auto image = VRNFilterManager::sharedInstance().lookUpImageOfFilter(int(selectedFilter),
                                                                        int(selectedCategoryOfFilter));
    // The delegate does the actual drawing; the flag tells it whether to reset the tone settings
    // as well.
    if (auto d = customDelegate()) d->filterLookupImageChanged(image, shouldResetTune);
}

void PhotoFilterView::selectCategory(std::int64_t category, bool forPreviousState) {
    filterTabToolBar->changeSelectionToDefaultTool(long(category));
    // No category has index -1, so the strip reloads even when the restored category is the one on
    // show, such as 0 right after resetThumbImage.
    if (forPreviousState) intCategory = -1;
    categorySelectedManullay(category);
}

void PhotoFilterView::updateViewsForNewFilterCategory() {
    // New titles, then the last tab pressed: a downloaded pack's category is added last, and
    // the user sees what they just got.
    const auto titles = tabTitles();
    filterTabToolBar->adjustToolPositionsForToolInfo(titles);
    // Five titles select index 4; the guard keeps an empty list from asking for tab -1.
    if (!titles.empty()) filterTabToolBar->selectDefaultTool(long(titles.size()) - 1);
}

ImagePtr PhotoFilterView::getThumbnailForFilterIndex(std::int64_t filterIndex, std::int64_t category,
                                                     const ImagePtr& filterImage) {
    auto preview = VRNFilterManager::sharedInstance().getThumbnailForFilterIndex(int(filterIndex),
                                                                                 int(category), filterImage);
    // The strip's preview brings the filter's look along: it may be the restored one still
    // awaited. Runs on a worker thread; the check belongs to the main thread.
    if (filterImage) {
        // The queued check holds the view weakly, so it neither keeps a closed panel alive nor
        // runs on one.
        std::weak_ptr<PhotoFilterView> weak = std::static_pointer_cast<PhotoFilterView>(shared_from_this());
        platform::foundation::dispatch::main().async([weak, filterIndex, category] {
            if (auto self = weak.lock()) self->lookArrived(filterIndex, category);
        });
    }
    return preview;
}

} // namespace tintora
