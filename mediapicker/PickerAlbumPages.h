#pragma once
// The picker's album pages: one grid page per album in the paging slide view, one title
// per album in the slide bar, the two kept in step, and the album last switched to kept
// across a rebuild of the list (a library change).
//
// The picker screen owns this, stays the slide view's data source and delegate and the
// bar's delegate, and hands their calls on; the rest it answers through `Hooks`.

#include "mediapicker/DLSlideBarView.h"
#include "mediapicker/MediaCollectionViewController.h"
#include "mediapicker/PhotoManager.h"
#include "mediapicker/PickerStoryboard.h"
#include "platform/ui/PagingSlideView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mediapicker {

class PickerAlbumPages {
public:
    struct Hooks {
        std::function<PhotoManagerPtr()> photoManager;
        std::function<PickerStoryboardPtr()> storyboard;
        std::function<std::shared_ptr<MediaCollectionViewDelegate>()> pageDelegate;
        // The bars over the pages: a page's grid scrolls under them.
        std::function<double()> topInset;
        std::function<double()> bottomInset;
        // Whether a tapped cell is highlighted (single picking).
        std::function<bool()> highlightCells;
    };

    PickerAlbumPages(std::weak_ptr<platform::ui::PagingSlideView> slideView,
                     std::weak_ptr<DLSlideBarView> slideBar, Hooks hooks)
        : m_slideView(std::move(slideView)), m_slideBar(std::move(slideBar)), m_hooks(std::move(hooks)) {}

    // (Re)builds the bar's titles and shows the album last switched to (the first if it is gone).
    void build();
    std::shared_ptr<MediaCollectionViewController> visiblePage() const;
    int pageCount() const;
    platform::ui::ViewControllerPtr pageAt(int index);
    void switching(int from, int to, double percent);
    void didSwitchTo(int index);
    void barDidSelect(std::int64_t index);

    // One title item per album.
    std::vector<platform::ui::ViewPtr> arrAlbums;
    // Local identifier of the album page last switched to.
    std::string strCrrntAlbumIdentifier;

private:
    std::weak_ptr<platform::ui::PagingSlideView> m_slideView;
    std::weak_ptr<DLSlideBarView> m_slideBar;
    Hooks m_hooks;
};

} // namespace mediapicker
