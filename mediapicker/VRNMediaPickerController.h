#pragma once
// The media picker: one page of thumbnails per album under an album slide bar, picking
// under a selection limit with a strip of picked items, and, at Done, the import of the
// picked items (downloading cloud-only ones with progress) handed to the host in strip
// order. A host makes it with `mediaPickerController`, sets its settings, embeds it as a
// child controller and listens through `VRNMediaPickerControllerDelegate` and, for the
// image feed of every pick and unpick, `CollagePickerDelegate`.
//
// Main thread only; library and download callbacks are moved to the main queue.

#include "mediapicker/CameraPresenter.h"
#include "mediapicker/DLSlideBarView.h"
#include "mediapicker/Media.h"
#include "mediapicker/MediaCollectionViewController.h"
#include "mediapicker/MediaPickerOutlets.h"
#include "mediapicker/MediaPickerScene.h"
#include "mediapicker/PhotoManager.h"
#include "mediapicker/PickedPhotoImages.h"
#include "mediapicker/PickerAccessPanels.h"
#include "mediapicker/PickerAlbumPages.h"
#include "mediapicker/PickerDownloadProgress.h"
#include "mediapicker/PickerImageFeed.h"
#include "mediapicker/PickerImportAlerts.h"
#include "mediapicker/PickerImportFlow.h"
#include "mediapicker/PickerImportRun.h"
#include "mediapicker/PickerLimitBanner.h"
#include "mediapicker/PickerStoryboard.h"
#include "mediapicker/SelectedMediaCollectionView.h"
#include "mediapicker/VRNMediaPickerControllerDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/photos/PhotosTypes.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PagingSlideView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/VisualEffectView.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace mediapicker {

class AlbumPickerTableViewController;

class VRNMediaPickerController : public platform::ui::ViewController,
                                 public MediaPickerOutlets,
                                 public PhotoManagerDelegate,
                                 public SelectedMediaCollectionViewDelegate,
                                 public MediaCollectionViewDelegate,
                                 public platform::ui::PagingSlideViewDataSource,
                                 public platform::ui::PagingSlideViewDelegate,
                                 public DLSlideBarViewDelegate,
                                 public PickerDownloadProgressDelegate {
public:
    std::string className() const override { return "VRNMediaPickerController"; }

    static std::shared_ptr<VRNMediaPickerController>
    mediaPickerController(std::int64_t mediaType,
                          const std::shared_ptr<VRNMediaPickerControllerDelegate>& delegate);

    // ---- settings (set before the view loads)
    std::int64_t mediaType = 0;
    std::weak_ptr<VRNMediaPickerControllerDelegate> pickerControllerDelegate;
    std::int64_t iImageLimit = 1;
    platform::graphics::Size imageSize = platform::photos::kImageManagerMaximumSize;
    std::int64_t pickerType = 0;
    double topBarHeight = 0;
    std::weak_ptr<CollagePickerDelegate> collageDelegate;
    void setIImageLimit(std::int64_t limit) { iImageLimit = limit; }
    void setImageSize(platform::graphics::Size size) { imageSize = size; }
    void setPickerType(std::int64_t type) { pickerType = type; }
    void setTopBarHeight(double h) { topBarHeight = h; }
    void setCollageDelegate(const std::shared_ptr<CollagePickerDelegate>& d) { collageDelegate = d; }

    // ---- working state
    PhotoManagerPtr photoManager;
    PickerStoryboardPtr pickerStoryboard;
    std::map<std::string, MediaPtr> dicPickedModel;
    std::shared_ptr<MediaList> selectedMedia = std::make_shared<MediaList>();
    // The import after Done (made at the first Done).
    std::shared_ptr<PickerImportRun> importRun;
    std::shared_ptr<PickerImportRun> importer();
    std::shared_ptr<PickerDownloadProgress> viewProgress;
    // Objects that follow the picker's broadcasts, in subscription order (nothing subscribes
    // in this build).
    std::vector<std::shared_ptr<MediaPickerBroadcastProtocol>> arrSubscriber;
    std::shared_ptr<AlbumPickerTableViewController> albumPickerTableViewController;
    std::int64_t iMediaCount = 0;

    // ---- life cycle
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool prefersStatusBarHidden() const override { return true; }
    void loadMedia();
    // The screen title for a media type and picker type.
    static std::string titleFor(std::int64_t mediaType, std::int64_t pickerType,
                                const std::string& sceneTitle) {
        return MediaPickerScene::titleFor(mediaType, pickerType, sceneTitle);
    }
    double topBarHeightNow() const;
    double bottomBarHeight() const;

    // ---- actions
    void btnAllowAccessPressed();
    void btnCancelPressed();
    void btnDonePressed();
    void btnCameraPressed();
    // What the camera handed back (also the way tests hand a capture in).
    void cameraCaptured(const CameraCapture& capture);
    void btnSelectAllPressed();
    void touchDown() { addView->setAlpha(0.5); }
    void touchUp() { addView->setAlpha(1.0); }
    std::optional<std::string> getAdUnitForHost();
    static std::string getFormattedText(std::int64_t count, const std::string& suffix) {
        return MediaPickerScene::getFormattedText(count, suffix);
    }

    // ---- subscribers
    void subscribe(const std::shared_ptr<MediaPickerBroadcastProtocol>& subscriber);
    void removeSubscription(const std::shared_ptr<MediaPickerBroadcastProtocol>& subscriber);
    // Makes one call of the broadcast protocol (with its one or two objects bound in) on every
    // subscriber, in list order.
    void broadcastSelector(const std::function<void(MediaPickerBroadcastProtocol&)>& call) const;
    // The identifiers of `items`, in their order (an item without an asset gives "").
    static std::vector<std::string> getSelectedMediaIdentifiers(const std::vector<MediaPtr>& items);

    // ---- host-driven selection
    void clearSelections();
    void selectItem(const std::optional<std::string>& identifier);
    void imageSelectForIdentifiers(const std::vector<std::string>& identifiers);

    // ---- pages
    void buildAlbumPages();
    std::shared_ptr<MediaCollectionViewController> visiblePage() const;
    int numberOfPagesInSlideView(platform::ui::PagingSlideView* sv) override;
    platform::ui::ViewControllerPtr slideViewControllerAtIndex(platform::ui::PagingSlideView* sv,
                                                               int index) override;
    void slideViewSwitchingFrom(platform::ui::PagingSlideView* sv, int from, int to, double percent) override;
    void slideViewDidSwitchTo(platform::ui::PagingSlideView* sv, int index) override;
    void slideViewSwitchCancelled(platform::ui::PagingSlideView* sv, int index) override;
    void slideBarDidSelect(DLSlideBarView* bar, std::int64_t index) override;

    // ---- PhotoManagerDelegate
    void userAuthorized(bool authorized) override;
    void showEmptyMediaWarning() override;
    void photoLibraryChanged(const platform::photos::Change& change) override;
    void hideEmptyMediaWarning() override;
    void firstTimeAuthorization() override;
    void reloadPhotoCollection(const platform::photos::Change& change) override;
    void userAccessFirstTime() override;
    void didEndStartFetchingAssets() override;

    // ---- MediaCollectionViewDelegate
    void pickedModel(const MediaModelPtr& model) override;
    bool canSelectMedia() override;
    void showLimitaionWarning() override;
    bool isMediaAlreadyPicked(const std::string& identifier) override;
    void updateMediaArrFor(const MediaModelPtr& model, bool selected) override;
    void selectionState(std::int64_t state) override;
    void reloadAlbumList() override;
    std::optional<std::string> getAdUnit() override { return getAdUnitForHost(); }
    bool shouldShowAd() override;
    std::optional<std::int64_t> selectedMediaNoFromIdentifier(const std::string& identifier) override;

    // ---- SelectedMediaCollectionViewDelegate
    void deselectItem(const std::string& identifier) override;
    void selectedMediaDidMove() override;

    // ---- limit banner
    void showBanner();
    void hideBanner();
    void updateAddButton();
    // The add button's count: the number of picked items now, whatever changed the table.
    void showPickedCount();

    // ---- import
    void finalizeDone();
    void retryAction();
    void didFinishPickingMediaInfo();
    void cancelAction() { clearSelections(); }
    void okAction() { clearSelections(); }
    void cancelDownload() override;
    bool isNetConnnected();
    static std::int64_t numOfInternetFailure(const std::vector<MediaPtr>& items) {
        return PickerImportAlerts::numOfInternetFailure(items);
    }
    static std::int64_t numOfUnsupportedVideo(const std::vector<MediaPtr>& items) {
        return PickerImportAlerts::numOfUnsupportedVideo(items);
    }

    // The import's alert for `imported` items left and u unsupported / c offline failures:
    // title, message and buttons in order.
    using AlertText = PickerImportAlerts::AlertText;
    static AlertText alertTextFor(bool anyImported, std::int64_t unsupported, std::int64_t offline) {
        return PickerImportAlerts::alertTextFor(anyImported, unsupported, offline);
    }

private:
    MediaPtr addPickedAsset(const platform::photos::AssetPtr& asset, bool toStrip);
    // Adds an item to the table, the strip and the feed, as every pick does.
    void addPicked(const MediaPtr& media, const std::string& identifier);
    void removeByIdentifier(const std::string& identifier);
    void dropVanishedPicks();
    void setAddVisible(bool visible);
    std::shared_ptr<PickerImageFeed> feed();
    // The picked photos' decoded images, shared by the strip, the feed and the import.
    std::shared_ptr<PickedPhotoImages> pickedImages();
    std::shared_ptr<PickerLimitBanner> banner();
    PickerAccessPanels& access();
    PickerImportFlow& importFlow();

    std::shared_ptr<PickerImageFeed> m_feed;
    std::shared_ptr<PickedPhotoImages> m_pickedImages;
    std::shared_ptr<PickerLimitBanner> m_banner;
    std::unique_ptr<PickerAlbumPages> m_pages;
    std::unique_ptr<PickerAccessPanels> m_access;
    std::shared_ptr<PickerImportFlow> m_importFlow;
    bool m_selectAllLeftOut = false;
    bool m_loading = false;
};

} // namespace mediapicker
