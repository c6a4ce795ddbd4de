/*
 * Declares the album list page and the interface through which a host learns the choice and
 * supplies fonts. The page acts as data source and delegate of its own table and also receives the
 * picker's broadcasts, so taps and library changes work on the same remembered album.
 * initWithStoryBoard supplies the manager and the delegate, and loadView creates the table that
 * the other methods use.
 */
#pragma once
// A list of the library's albums (icon, name, count) from which the user chooses one; the
// choice goes to the delegate and the page dismisses itself. The picker browses albums
// through its slide bar; a host that prefers a list can show this page.

#include "mediapicker/MediaCollectionViewDelegate.h"
#include "mediapicker/PhotoManager.h"
#include "mediapicker/PickerStoryboard.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <optional>
#include <string>

namespace mediapicker {

class AlbumPickerDelegate {
public:
    virtual ~AlbumPickerDelegate() = default;
    // Called for taps and also for choices the page makes itself, such as the first album shortly
    // after loading.
    virtual void pickedAlbumWithAlbumModel(const AlbumModelPtr& album) = 0;
    // The font for "<name>:<size>"; nullopt when the delegate offers none.
    virtual std::optional<platform::graphics::Font> fontsForKey(const std::string& key) {
        (void)key;
        return std::nullopt;
    }
};

class AlbumPickerTableViewController : public platform::ui::ViewController,
                                       public platform::ui::TableViewDataSource,
                                       public platform::ui::TableViewDelegate,
                                       public MediaPickerBroadcastProtocol {
public:
    // Font key for the row of the chosen album; the other rows use the plain key.
    static constexpr const char* kMarkedFontKey = "Raleway-Bold:14";
    static constexpr const char* kPlainFontKey = "Raleway-Medium:14";
    static constexpr const char* kSceneIdentifier = "AlbumPickerTableViewController";
    std::string className() const override { return "AlbumPickerTableViewController"; }

    static std::shared_ptr<AlbumPickerTableViewController>
    initWithStoryBoard(const PickerStoryboardPtr& storyboard, const PhotoManagerPtr& photoManager,
                       const std::shared_ptr<AlbumPickerDelegate>& delegate);

    PhotoManagerPtr photoManager;
    // Held weakly, so the page does not keep its host alive; once the host is gone, choices are
    // simply not reported.
    std::weak_ptr<AlbumPickerDelegate> customDelegate;
    // The album whose mark the next choice takes away; null until something is chosen.
    AlbumModelPtr lastSelectedAlbum;
    // The last computed row height, also the side of the square icon; 0 until a height is first
    // worked out.
    double flImageWidth = 0;
    // Null until loadView has run.
    std::shared_ptr<platform::ui::TableView> tableView;

    std::shared_ptr<platform::ui::TableView> getView() const { return tableView; }
    static double rowHeight(double width, bool pad);

    void loadView() override;
    void viewDidLoad() override;
    void mediaPickerPhotoLibraryChanged(VRNMediaPickerController* picker, const void* change) override;
    void mediaPickerSelectCameraRollAlbum(VRNMediaPickerController* picker, const void* object) override;
    // Also called by the broadcast handlers, so it dismisses the page even when the user tapped
    // nothing.
    void chooseRow(int row);

    int tableViewNumberOfRowsInSection(platform::ui::TableView* tv, int section) override;
    std::shared_ptr<platform::ui::TableViewCell>
    tableViewCellForRowAtIndexPath(platform::ui::TableView* tv, const platform::ui::IndexPath& ip) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView* tv,
                                                           const platform::ui::IndexPath& ip) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView* tv,
                                          const platform::ui::IndexPath& ip) override;
};

} // namespace mediapicker
