/*
 * Keeps the title bar and the paging view on the same album and remembers that album by
 * identifier, because its index can change when the list is rebuilt. `build` makes the titles and
 * selects the remembered album; `pageAt` creates a grid page when asked for one. A swipe comes in
 * through `switching` and then `didSwitchTo`, a tap on a title through `barDidSelect`, and both
 * ways update the remembered identifier.
 */
#include "mediapicker/PickerAlbumPages.h"

#include "mediapicker/DLBottomTrackerView.h"
#include "mediapicker/DLTitleBarItemView.h"

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;

// Also nullptr when the visible controller is not a grid page.
std::shared_ptr<MediaCollectionViewController> PickerAlbumPages::visiblePage() const {
    auto slideView = m_slideView.lock();
    return slideView
               ? std::dynamic_pointer_cast<MediaCollectionViewController>(slideView->visibleViewController())
               : nullptr;
}

void PickerAlbumPages::build() {
    auto slideView = m_slideView.lock();
    auto slideBarView = m_slideBar.lock();
    // The hooks are called without a check here and in the other methods, so each one must be set.
    auto photoManager = m_hooks.photoManager();
    if (!slideView || !slideBarView || !photoManager) return;
    std::int64_t index =
        strCrrntAlbumIdentifier.empty() ? 0 : photoManager->findAlbumNo(strCrrntAlbumIdentifier);
    // A negative index means the remembered album was not found.
    if (index < 0) index = 0;
    slideView->resetIndex();
    auto config = std::make_shared<DLTitleBarItemConfiguration>();
    config->itemNormalFont = gfx::Font::systemFont(12);
    config->itemSelectionFont = gfx::Font::systemFont(12);
    // The greys are about 0.49 for a normal title and 0.22, darker, for the selected one.
    config->itemNormalColor = gfx::Color::white(125 / 255.0);
    config->itemSelectedColor = gfx::Color::white(56 / 255.0);
    arrAlbums.clear();
    for (const auto& album : photoManager->albumList)
        arrAlbums.push_back(
            DLTitleBarItemView::initWithFrame(gfx::Rect(0, 0, 150, 44), album->strAlbumName, config));
    slideBarView->setBarItemViewArray(arrAlbums);
    auto tracker = ui::make<DLBottomTrackerView>(gfx::Rect(0, 0, 10, 20));
    tracker->bottomPadding = 20;
    tracker->setBackgroundColor(gfx::Color::white());
    tracker->shadow.opacity = 0.12;
    tracker->shadow.offset = {0, 1};
    tracker->shadow.radius = 3;
    slideBarView->setTrackerView(tracker);
    slideBarView->rebuildTabbar();
    // With no albums, index 0 is not below the count 0: nothing is selected, and the remembered
    // identifier survives for a later build.
    if (index < photoManager->getAlbumCount()) {
        slideView->selectIndex(static_cast<int>(index));
        slideBarView->setSelectedIndex(index);
        // Stored again because the index may have fallen back to the first album.
        if (auto album = photoManager->getAlbumModelAtIndex(index))
            strCrrntAlbumIdentifier = album->localIdentifier;
    }
}

int PickerAlbumPages::pageCount() const {
    auto photoManager = m_hooks.photoManager();
    return photoManager ? static_cast<int>(photoManager->getAlbumCount()) : 0;
}

ui::ViewControllerPtr PickerAlbumPages::pageAt(int index) {
    auto photoManager = m_hooks.photoManager();
    auto slideView = m_slideView.lock();
    auto album = photoManager ? photoManager->getAlbumModelAtIndex(index) : nullptr;
    if (!album || !slideView) return nullptr;
    // Comes before the fetch result is read below, so that the page and the photo manager get the
    // refreshed one.
    album->refetchItems();
    auto page = MediaCollectionViewController::initWithStoryBoard(m_hooks.storyboard(), photoManager,
                                                                  m_hooks.pageDelegate());
    if (!page) return nullptr;
    const double top = m_hooks.topInset();
    page->view()->setFrame(slideView->bounds());
    page->collectionView->setContentInset({top, 0, m_hooks.bottomInset(), 0});
    // An inset alone does not move the content. With a top inset of 64, an offset of -64 puts the
    // first row just below the bar, while 0 would start it underneath.
    page->collectionView->setContentOffset({0, -top});
    page->albumModel = album;
    page->shouldHighLightCell = m_hooks.highlightCells();
    page->assetFetchResult = album->assetFetchResult;
    photoManager->currentFetchResult = album->assetFetchResult;
    // The page's first layout ran before it had an album.
    page->getSelectionStateForAlbumModel(album);
    page->collectionView->reloadData();
    return page;
}

void PickerAlbumPages::switching(int from, int to, double percent) {
    if (auto bar = m_slideBar.lock()) {
        bar->switchingFromIndex(from, to, static_cast<float>(percent));
        // Titles take no taps while the pages are moving; `didSwitchTo` turns them on again.
        bar->userInteractionEnabled = false;
    }
}

void PickerAlbumPages::didSwitchTo(int index) {
    auto bar = m_slideBar.lock();
    auto photoManager = m_hooks.photoManager();
    if (!bar || !photoManager) return;
    bar->setSelectedIndex(index);
    // An index without an album leaves the remembered identifier as it was.
    if (auto album = photoManager->getAlbumModelAtIndex(index))
        strCrrntAlbumIdentifier = album->localIdentifier;
    bar->userInteractionEnabled = true;
}

void PickerAlbumPages::barDidSelect(std::int64_t index) {
    auto slideView = m_slideView.lock();
    auto photoManager = m_hooks.photoManager();
    if (!slideView || !photoManager) return;
    // Only the paging view is moved from here; the bar's selected index is not set.
    slideView->selectIndex(static_cast<int>(index));
    if (auto album = photoManager->getAlbumModelAtIndex(index))
        strCrrntAlbumIdentifier = album->localIdentifier;
}

} // namespace mediapicker
