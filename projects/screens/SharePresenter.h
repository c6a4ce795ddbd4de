#pragma once
// The save overlay of an in-memory editor: the share manager's delegate while the screen saves.
// Shows "Saving…" at once, the result (tick "Saved to Library" / cross "Failed to Save!") 0.5 s
// after the library answer, hides it 0.5 s later and, after a successful save-and-share
// request, opens the share sheet anchored at the centre of the screen.
//
// The screen owns its presenter (made in viewDidLoad with `create(viewCtrl)`); queued steps hold
// the presenter weakly, so a closed screen shows nothing.

#include "projects/services/TintoraShareManager.h"
#include "projects/services/TintoraShareManagerDelegate.h"

#include <memory>
#include <optional>

namespace platform::ui {
class ViewController;
class ProgressHUD;
} // namespace platform::ui

namespace tintora {

class SharePresenter : public TintoraShareManagerDelegate,
                       public std::enable_shared_from_this<SharePresenter> {
public:
    static constexpr const char* kSavingText = "Saving\u2026";
    static constexpr const char* kSavedText = "Saved to Library";
    static constexpr const char* kFailedText = "Failed to Save!";
    static constexpr const char* kDoneImage = "sp_share_save_done";
    static constexpr const char* kFailedImage = "sp_share_save_failed";
    static constexpr double kResultDelay = 0.5;
    static constexpr double kHideDelay = 0.5;

    static std::shared_ptr<SharePresenter>
    create(const std::shared_ptr<platform::ui::ViewController>& viewCtrl);
    explicit SharePresenter(const std::shared_ptr<platform::ui::ViewController>& viewCtrl);

    TintoraShareManager& shareManager = TintoraShareManager::sharedInstance();
    std::shared_ptr<platform::ui::ProgressHUD> progress;
    std::weak_ptr<platform::ui::ViewController> viewCtrl;
    std::optional<TNShareType> type;

    // The whole request as an editor makes it: registers this presenter and the screen with the
    // manager, hands over the image and starts the save.
    void saveImage(const platform::graphics::ImagePtr& image, TNShareType shareType);

    void activeSavingProgressViews(bool active, bool success) override;
    void doPostSavingTasksAsSuccessfull(bool success) override;
};

} // namespace tintora
