/*
 * Hands a picture to Twitter or Instagram and reports the share as an analytics event. Each
 * attempt first needs a connection, then a way into the network (a logged-in user or the installed
 * app), and ends in an alert when one is lacking. Twitter takes the image itself as PNG bytes
 * through a composer, while Instagram takes a file already written. The `canShare` checks apply
 * the same conditions without starting a share.
 */
#include "projects/services/ShareOperations.h"

#include "engagement/AnalyticsEvent.h"
#include "projects/services/ProjectManager.h"
#include "routing/RoutingKeys.h"

#include "engagement/EventTracker.h"
#include "vrnkit/Instagram.h"
#include "vrnkit/VRNInternetConnection.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/SocialKit.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"

namespace tintora {

namespace log = platform::foundation::log;
namespace dispatch = platform::foundation::dispatch;
using platform::services::Pasteboard;
using platform::services::SocialKit;
using platform::ui::AlertAction;
using platform::ui::AlertActionStyle;
using platform::ui::AlertController;
using platform::ui::Application;
using platform::ui::ViewController;

namespace {
// Shows the no-internet alert itself, so a caller that gets false just returns and adds no second
// alert.
bool checkConnection() {
    auto& connection = vrnkit::VRNInternetConnection::sharedInstance();
    if (connection.isInternetConnected()) return true;
    connection.showNoInternetAlert();
    return false;
}

// The kind is read when the event is sent, not when the share began, so it follows whichever
// project is active by then. An active project of an unknown kind sends the event with no type.
void tagShared(const char* network) {
    platform::foundation::Dictionary attributes{{EventAttributeKey::kNetwork, std::string(network)}};
    if (auto kind = ProjectManager::shared().getActiveProjectTypeByValue())
        attributes[RoutingKey::kType] = *kind;
    EventTracker::tagEvent(AnalyticsEvent::kPhotoShared, attributes);
}
} // namespace

ShareOperations& ShareOperations::shared() {
    static ShareOperations instance;
    return instance;
}

void ShareOperations::presentComposer(const platform::graphics::ImagePtr& image,
                                      const std::shared_ptr<ViewController>& presenter, bool tagWhenClosed) {
    (void)presenter; // the kit's composer shows itself over the app
    // The promotional text goes on the pasteboard only now that a post is being composed.
    Pasteboard::general().setString(kTwitterPasteboardText);
    platform::services::SocialComposition composition;
    composition.text = kTwitterPasteboardText;
    // Without an image the post is composed with text alone.
    if (image) {
        auto png = platform::graphics::ImageCodec::pngData(image);
        composition.imageData.assign(png.begin(), png.end());
    }
    SocialKit::sharedInstance().compose(composition);
    // The share is counted when the composer closes, posted or cancelled.
    if (tagWhenClosed) tagShared("TWITTER");
}

// A logged-in user goes straight to the composer; otherwise the installed app is needed to log in
// first. A `source` other than `kSourceComposeWithImage` composes nothing: at most it takes the
// user through the log-in.
void ShareOperations::twitter(long source, const platform::graphics::ImagePtr& image,
                              const std::shared_ptr<ViewController>& presenter) {
    if (!checkConnection()) return;
    auto& kit = SocialKit::sharedInstance();
    // Only a post composed right after a log-in is counted as a share.
    if (kit.hasLoggedInUser()) {
        if (source == kSourceComposeWithImage) presentComposer(image, presenter, false);
        return;
    }
    if (Application::shared().canOpenURL(kTwitterScheme)) {
        // Held weakly so that a pending log-in doesn't keep a closed screen alive. If the screen
        // has gone, a failed log-in is only logged, while a successful one still composes, as the
        // composer needs no presenter.
        std::weak_ptr<ViewController> weakPresenter = presenter;
        kit.logIn([this, source, image, weakPresenter](bool success) {
            auto presenter = weakPresenter.lock();
            if (!success) {
                showAlertForShareOption("No Twitter Accounts Available", true, presenter);
                return;
            }
            if (source == kSourceComposeWithImage) presentComposer(image, presenter, true);
        });
        return;
    }
    showAlertForShareOption("Twitter is not installed.", false, presenter);
}

void ShareOperations::instagramShare(const std::shared_ptr<ShareImageFile>& file,
                                     const std::shared_ptr<ViewController>& presenter) {
    if (!checkConnection()) return;
    if (!file) {
        log::error("Instagram share: no image file");
        return;
    }
    auto& app = Application::shared();
    if (!app.canOpenURL(kInstagramScheme)) {
        showAlertForShareOption("Instagram is not installed.", false, presenter);
        return;
    }
    // Set only after every check has passed, so a refused share leaves the user's clipboard as it
    // was.
    Pasteboard::general().setString(kInstagramPasteboardText);
    vrnkit::Instagram handOff;
    handOff.addUrl(file->path());
    // The file stays until the other app has been handed it, then goes with the last holder.
    handOff.presentOn(presenter.get(), [file](bool success) {
        if (success) tagShared("INSTAGRAM");
    });
}

// Follows the order of `twitter`: a logged-in user is enough even when the app is not installed.
// False means that the user has already been told why, or that the log has it when there is no
// presenter.
bool ShareOperations::canShareToTwitter(const std::shared_ptr<ViewController>& presenter) {
    if (!checkConnection()) return false;
    if (SocialKit::sharedInstance().hasLoggedInUser() || Application::shared().canOpenURL(kTwitterScheme))
        return true;
    showAlertForShareOption("Twitter is not installed.", false, presenter);
    return false;
}

bool ShareOperations::canShareToInstagram(const std::shared_ptr<ViewController>& presenter) {
    if (!checkConnection()) return false;
    if (Application::shared().canOpenURL(kInstagramScheme)) return true;
    showAlertForShareOption("Instagram is not installed.", false, presenter);
    return false;
}

// The alert closes by itself after `kAlertLifetime`. Without the "Ok" action it has no button, so
// the timer is what takes it down; with it, the user may close it first, and the timer must then
// do nothing.
void ShareOperations::showAlertForShareOption(const std::string& message, bool withCancelOption,
                                              const std::shared_ptr<ViewController>& presenter) {
    if (!presenter) {
        log::warning("Share: no screen to show \"" + message + "\" on");
        return;
    }
    auto alert = AlertController::create("Failed", message);
    if (withCancelOption) alert->addAction(AlertAction::create("Ok", AlertActionStyle::Default));
    presenter->presentViewController(alert, true);
    // A weak reference lets the timer find out that the alert has gone instead of keeping it alive
    // until it fires.
    std::weak_ptr<AlertController> weakAlert = alert;
    dispatch::main().after(kAlertLifetime, [weakAlert] {
        auto alert = weakAlert.lock();
        // Only this alert, and only while it is still up: never whatever was presented since.
        if (!alert || alert->isBeingDismissed()) return;
        auto* presenter = alert->presentingViewController();
        if (!presenter || presenter->presentedViewController() != alert) return;
        // Dismissing from the presenter takes down everything stacked above it, so an alert that
        // has itself presented a screen is left up.
        if (alert->presentedViewController()) return;
        presenter->dismissViewController(true);
    });
}

} // namespace tintora
