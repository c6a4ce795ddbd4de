#pragma once
// The screen of one saved project. It lies over the home screen as a child screen: the
// project's image zooms out of its gallery thumbnail onto a blurred background, an action
// panel slides up, and the user can edit the project again, delete it, save its image to
// the photo library or share it. Closing zooms the image back into its thumbnail.
//
// The phone and pad layouts ("SelectedProjectViewController" and
// "SelectedProjectViewController~ipad") are built in code; the host makes the screen with
// `create(nibName)` and drives it through `adjustViews` and `presentSelectedProject`.

#include "platform/foundation/Value.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/VisualEffectView.h"
#include "projects/screens/SelectedProjectVCProtocol.h"
#include "projects/services/PhotoLibraryManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tintora {

class SelectedProjectViewController : public platform::ui::ViewController {
public:
    static constexpr const char* kNibName = "SelectedProjectViewController";
    static constexpr const char* kNibNamePad = "SelectedProjectViewController~ipad";

    // Media kind of an image (what the host always sets as `projectType`).
    static constexpr unsigned kMediaTypeImage = 2;

    // Timings (seconds).
    static constexpr double kOpenDuration = 0.5;
    static constexpr double kCloseDuration = 0.4;
    static constexpr double kCloseFadeDuration = 0.1;
    static constexpr double kSavingFadeDuration = 0.3;
    static constexpr double kWriteStepDelay = 0.001;
    static constexpr double kFinishDelay = 0.5;
    static constexpr double kShareFollowUpDelay = 0.2;
    // Longest a running library write may keep the app's touches blocked.
    static constexpr double kWriteTimeout = 30.0;

    // Texts and images of the save-status area.
    static constexpr const char* kStatusIdle = "Save to Library";
    static constexpr const char* kStatusSaving = "Saving to Library...";
    static constexpr const char* kStatusSaved = "Saved to Library";
    static constexpr const char* kStatusFailed = "  Failed to Save!";
    static constexpr const char* kImageIdle = "sp_save";
    static constexpr const char* kImageSaved = "sp_share_save_done";
    static constexpr const char* kImageFailed = "sp_share_save_failed";

    // Placements of a save, for analytics.
    static constexpr const char* kPlacementTopBar = "TOP_BAR";
    static constexpr const char* kPlacementShareMenu = "SHARE_MENU";
    // `strPlace` when the save router's save mode opened the screen.
    static constexpr const char* kPlaceShare = "SHARE";

    // `nibName` picks the layout: kNibName (phone) or kNibNamePad (pad).
    explicit SelectedProjectViewController(std::string nibName = kNibName);
    ~SelectedProjectViewController() override;
    static std::shared_ptr<SelectedProjectViewController> create(const std::string& nibName = kNibName);
    // The nib the host uses on the current device.
    static std::string nibNameForCurrentDevice();

    std::string className() const override { return "SelectedProjectViewController"; }
    const std::string& nibName() const { return m_nibName; }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ---- set or read by the host
    unsigned projectType = kMediaTypeImage;
    std::weak_ptr<SelectedProjectVCProtocol> spDelegate;
    bool isSaved = false;
    long intSelectedProject = 0;
    platform::ui::ImagePtr imgTransition;
    static constexpr const char* kTitleText = "My Project";
    static constexpr const char* kPreviewMissingNote = "No preview: the picture could not be read";
    // Set by the host before opening when none of the project's pictures can be read (the
    // placeholder is shown with the note above as the title).
    void setPreviewMissing(bool missing) { m_previewMissing = missing; }
    platform::ui::Rect rectFrom;
    double flCornerRadius = 0;
    platform::ui::Rect frameImageViewSelectedProj;
    std::string strEventPlacement;
    std::optional<std::string> strPlace;

    void setStrPlace(std::optional<std::string> place) { strPlace = std::move(place); }
    void setEditPressed(bool pressed) { m_editPressed = pressed; }
    bool editPressed() const { return m_editPressed; }

    // ---- operations for the host
    // One-time layout set-up; call after adding the view and before opening.
    void adjustViews();
    // Opens (zooms in from `rectFrom`) or closes (zooms back into the delegate's rectangle).
    void presentSelectedProject(bool open, std::function<void()> completion = {});
    // Starts a save of the project image to the photo library on behalf of `button`.
    void actionSaveProjectFor(const std::shared_ptr<platform::ui::Button>& button);
    // The size the image is shown at (the longer side fills the available width).
    platform::ui::Size getSizeForSelectedImg(platform::ui::Size imageSize);

    // ---- actions (wired in code)
    void btnSPActionPressed(platform::ui::Button* sender);
    void btnSharePressed(platform::ui::Button* sender);
    void btnTouchDown(platform::ui::Button* sender);
    void btnTouchUpOutSide(platform::ui::Button* sender);
    void btnCloseSelProjPressed(platform::ui::Button* sender = nullptr);
    void tapToCloseSelProjPressed();
    void swipedDown();

    // The photo library's report on a write: no error is a success, any error a failure.
    // The error of the album write as the library reported it (its code included).
    void imageDidFinishSavingWithError(const std::optional<PhotoLibraryManager::SaveError>& error);
    // The code of the error a write that never answered ends with.
    static constexpr int kNoAnswerCode = -1001;
    // Ends a save: the status, the result image and the buttons (on the main queue, later).
    void doPostSavingTasksAsSuccessfull(bool success);
    // The share that started a save runs again once the save has ended.
    void checkShareOption();

    // ---- outlets (built in code; each carries its name as accessibility identifier)
    std::shared_ptr<platform::ui::VisualEffectView> viewBlurBackground;
    platform::ui::ViewPtr viewSelProjContainer;
    platform::ui::ViewPtr viewImageContainer;
    std::shared_ptr<platform::ui::ImageView> imgViewSelectedProj;
    platform::ui::ViewPtr viewSelProjActionContainer;
    platform::ui::ViewPtr viewTitleForTypeImage;
    std::shared_ptr<platform::ui::Label> lblSubTitle;
    std::shared_ptr<platform::ui::Button> btnSPEdit;
    std::shared_ptr<platform::ui::Button> btnSPDelete;
    std::shared_ptr<platform::ui::Button> btnSPSave;
    std::shared_ptr<platform::ui::Button> btnInstagram;
    std::shared_ptr<platform::ui::Button> btnFb;
    std::shared_ptr<platform::ui::Button> btnTwitter;
    std::shared_ptr<platform::ui::Button> btnDown;
    std::shared_ptr<platform::ui::Label> lblSPEdit;
    std::shared_ptr<platform::ui::Label> lblSPDelete;
    std::shared_ptr<platform::ui::Label> lblSPShare;
    std::shared_ptr<platform::ui::Label> lblSaveStatus;
    std::shared_ptr<platform::ui::ImageView> imgSaveSuccess;
    std::shared_ptr<platform::ui::ActivityIndicatorView> saveProgressActivity;
    platform::ui::ViewPtr viewEditContainer;
    platform::ui::ViewPtr viewSaveContainer;
    platform::ui::ViewPtr viewDeleteContainer;
    platform::ui::ViewPtr viewShareContainer;

    // ---- read by tests and the host
    platform::ui::ImagePtr shareableImage() const { return m_shareableImage; }
    platform::ui::Point ptOriginalCenter() const { return m_ptOriginalCenter; }
    bool isSaving() const { return m_saving; }

    // The screen's artwork: a packaged image when there is one, else a simple drawn glyph.
    static platform::ui::ImagePtr iconNamed(const std::string& name);

    // The analytics kind of the project on show (not of the active project, which may be
    // another one); nothing when there is none.
    std::optional<std::string> shownProjectType() const;

private:
    bool m_previewMissing = false;
    // Event attributes with "TYPE" when the project on show has a kind.
    static platform::foundation::Dictionary withType(platform::foundation::Dictionary attributes,
                                                     const std::optional<std::string>& type);
    bool isPad() const;
    platform::ui::ViewPtr containerOf(platform::ui::Button* button) const;
    void buildLayout(platform::ui::View& root);
    void resetSaveArea();
    void startSaving();
    void showSavingState();
    void writeStep();
    void runShareAction(platform::ui::Button* button);
    // True when the share can run now; otherwise starts a save for `button` instead.
    bool readyToShareOrSave(platform::ui::Button* button);
    void shareWithActivitySheet();
    void shareOnTwitter();
    void shareOnInstagram();
    void dropActiveProjectImage();
    void closeByUser(bool reloadProjects);
    void blockTouches();
    void unblockTouches();
    std::shared_ptr<platform::ui::Button> buttonFor(platform::ui::Button* button) const;

    std::string m_nibName;
    platform::ui::ImagePtr m_shareableImage;
    std::shared_ptr<platform::ui::Button> m_btnSaveFor;
    bool m_editPressed = false;
    bool m_boolEnableCheckShareOption = false;
    platform::ui::Point m_ptOriginalCenter;
    bool m_saving = false;
    // Set while a close runs: the user's actions are ignored until the next opening.
    bool m_closing = false;
    int m_touchBlocks = 0;
    // Each write has a number; a report for an older write (after a timeout) is dropped.
    unsigned long m_writeGeneration = 0;
};

} // namespace tintora
