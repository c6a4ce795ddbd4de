/*
 * Runs the album list page and keeps one album marked as chosen. A tap, a library change that
 * removes the chosen album and a request for the main album all go through chooseRow, which moves
 * the mark, tells the delegate and dismisses the page. Shortly after loading, the first album is
 * picked without dismissing. The marks live in the album models shared with the photo manager, so
 * rows must be reloaded after a mark changes.
 */
#include "mediapicker/AlbumPickerTableViewController.h"

#include "mediapicker/TableViewCell.h"
#include "platform/foundation/RunLoop.h"
#include "platform/photos/AssetCollection.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;
namespace ph = platform::photos;

std::shared_ptr<AlbumPickerTableViewController>
AlbumPickerTableViewController::initWithStoryBoard(const PickerStoryboardPtr& storyboard,
                                                   const PhotoManagerPtr& manager,
                                                   const std::shared_ptr<AlbumPickerDelegate>& delegate) {
    // A missing storyboard, or a scene of another type, gives nullptr, so the caller must check
    // the result before showing it.
    auto page = std::dynamic_pointer_cast<AlbumPickerTableViewController>(
        storyboard ? storyboard->instantiateViewController("AlbumPickerTableViewController") : nullptr);
    if (!page) return nullptr;
    page->photoManager = manager;
    page->customDelegate = delegate;
    return page;
}

// Rounds up to a whole number: a width of 390 gives 62.4 and so 63, while a pad 768 wide gives
// 53.76 and so 54.
double AlbumPickerTableViewController::rowHeight(double width, bool pad) {
    return std::ceil((pad ? 0.07 : 0.16) * width);
}

void AlbumPickerTableViewController::loadView() {
    ViewController::loadView();
    tableView = ui::TableView::create(view()->bounds());
    tableView->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    tableView->tableFooterView = ui::View::create();
    // Must come before the first row is asked for, because cells are later dequeued by this
    // identifier.
    tableView->registerCellClass<TableViewCell>(TableViewCell::kReuseIdentifier);
    view()->addSubview(tableView);
}

void AlbumPickerTableViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto self = std::static_pointer_cast<AlbumPickerTableViewController>(shared_from_this());
    tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    // The delayed task holds the page weakly, so a page closed within the 0.1 seconds is not kept
    // alive and the task does nothing.
    std::weak_ptr<ui::ViewController> weak = self;
    platform::foundation::RunLoop::main().schedule(0.1, [weak] {
        auto s = std::static_pointer_cast<AlbumPickerTableViewController>(weak.lock());
        if (!s || !s->photoManager || s->photoManager->getAlbumCount() == 0) return;
        auto album = s->photoManager->getAlbumModelAtIndex(0);
        album->setIsAlbumSelected(!album->isAlbumSelected());
        s->lastSelectedAlbum = album;
        // Tells the delegate directly rather than through chooseRow, which would dismiss the page
        // that has just opened.
        if (auto d = s->customDelegate.lock()) d->pickedAlbumWithAlbumModel(album);
        s->tableView->reloadData();
    });
}

int AlbumPickerTableViewController::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    return photoManager ? static_cast<int>(photoManager->getAlbumCount()) : 0;
}

// Also stores the result in flImageWidth, which the cell code uses as the icon's side. The screen
// width serves only when there is no key window or it has no root page.
std::optional<double> AlbumPickerTableViewController::tableViewHeightForRowAtIndexPath(ui::TableView*,
                                                                                       const ui::IndexPath&) {
    // The rows follow the width of the app's own root screen, whatever view shows the page.
    double w = ui::Screen::main().bounds().width();
    if (auto* window = ui::Application::shared().keyWindow())
        if (auto root = window->rootViewController()) w = root->view()->bounds().width();
    flImageWidth = rowHeight(w, ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad);
    return flImageWidth;
}

std::shared_ptr<ui::TableViewCell>
AlbumPickerTableViewController::tableViewCellForRowAtIndexPath(ui::TableView* tv, const ui::IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<TableViewCell>(
        tv->dequeueReusableCell(TableViewCell::kReuseIdentifier, ip));
    if (!cell || !photoManager) return cell;
    auto album = photoManager->getAlbumModelAtIndex(ip.item);
    (void)tableViewHeightForRowAtIndexPath(tv, ip);
    // The call above has just refreshed flImageWidth, so the square icon matches the row height.
    // The name starts 16 after it, at 79 for a 63 high row, and keeps its own y and size.
    cell->imgViewFolderIcon->setFrame(gfx::Rect(0, 0, flImageWidth, flImageWidth));
    gfx::Rect f = cell->lblFolderName->frame();
    f.origin.x = flImageWidth + 16;
    cell->lblFolderName->setFrame(f);
    cell->updateCell(album);
    cell->accessibilityIdentifier = album ? album->getAlbumName() : std::string();
    // The mark decides the font, and a missing album counts as unmarked. Without a delegate or a
    // font the labels keep the one they have.
    if (auto d = customDelegate.lock())
        if (auto font = d->fontsForKey(album && album->isAlbumSelected() ? kMarkedFontKey : kPlainFontKey)) {
            cell->lblFolderName->setFont(*font);
            cell->lblFolderImageNo->setFont(*font);
        }
    return cell;
}

// Unmarks the previous album before marking the new one. Choosing the marked row again therefore
// flips it off and on, and it ends up marked.
void AlbumPickerTableViewController::chooseRow(int row) {
    if (!photoManager) return;
    if (lastSelectedAlbum) {
        lastSelectedAlbum->setIsAlbumSelected(!lastSelectedAlbum->isAlbumSelected());
        // The previous album may have left the list; then it has no row to reload.
        if (auto at = photoManager->findIndexPath(lastSelectedAlbum))
            tableView->reloadRows({ui::IndexPath{0, static_cast<int>(*at)}}, ui::TableViewRowAnimation::None);
    }
    auto album = photoManager->getAlbumModelAtIndex(row);
    if (!album) return;
    album->setIsAlbumSelected(!album->isAlbumSelected());
    tableView->deselectRowAtIndexPath({0, row}, true);
    tableView->reloadRows({ui::IndexPath{0, row}}, ui::TableViewRowAnimation::None);
    // Stored before the delegate is called, so a delegate that looks at the page finds the new
    // choice. Dismissal comes last.
    lastSelectedAlbum = album;
    if (auto d = customDelegate.lock()) d->pickedAlbumWithAlbumModel(album);
    dismissViewController(true);
}

void AlbumPickerTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView*,
                                                                      const ui::IndexPath& ip) {
    chooseRow(ip.item);
}

void AlbumPickerTableViewController::mediaPickerPhotoLibraryChanged(VRNMediaPickerController*, const void*) {
    // The table has to learn the new number of rows first, because chooseRow below reloads single
    // rows.
    tableView->reloadData();
    if (!photoManager || photoManager->getAlbumCount() == 0) {
        lastSelectedAlbum = nullptr;
    } else if (auto at = photoManager->findIndexPath(lastSelectedAlbum)) {
        // The manager may now hold another model object for the same album, so the mark and the
        // remembered pointer move to its current one.
        auto album = photoManager->getAlbumModelAtIndex(*at);
        album->setIsAlbumSelected(true);
        lastSelectedAlbum = album;
    } else {
        // Cleared first so that chooseRow does not try to unmark an album that is gone. The first
        // album then becomes the choice, which also notifies the delegate and dismisses the page.
        lastSelectedAlbum = nullptr;
        chooseRow(0);
    }
    // Reloads again so that the rows show the marks set above.
    tableView->reloadData();
}

void AlbumPickerTableViewController::mediaPickerSelectCameraRollAlbum(VRNMediaPickerController*,
                                                                      const void*) {
    if (!photoManager) return;
    // The library's main album, found by its kind rather than its title.
    for (std::int64_t i = 0; i < photoManager->getAlbumCount(); ++i) {
        auto album = photoManager->getAlbumModelAtIndex(i);
        if (!album->assetCollection || album->assetCollection->assetCollectionSubtype() !=
                                           ph::AssetCollectionSubtype::SmartAlbumUserLibrary)
            continue;
        if (lastSelectedAlbum) lastSelectedAlbum->setIsAlbumSelected(false);
        album->setIsAlbumSelected(true);
        lastSelectedAlbum = album;
        tableView->reloadData();
        // The album is already marked and remembered here, so chooseRow flips it off and then on
        // again; it ends marked, with the delegate told and the page dismissed. Only the first
        // match is used, and without one nothing changes.
        chooseRow(static_cast<int>(i));
        return;
    }
}

} // namespace mediapicker
