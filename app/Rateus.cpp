/*
 * Asks for a rating in three ways: the store's prompt, the store's reviews page, and an alert
 * whose "Rate Now" button leads to that page. The alert's buttons report to
 * alertViewClickedButtonAtIndex, which opens the page and then runs the stored block. A flag
 * shared by the whole process limits the store prompt, while the block belongs to the instance.
 */
#include "app/Rateus.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/StoreReview.h"
#include "platform/ui/Application.h"
#include "routing/AppStoryboard.h"

#include <atomic>

namespace tintora {

using namespace platform::ui;
using platform::services::BuildSettings;
namespace log = platform::foundation::log;

namespace {
// Atomic so that checking and setting it is one step, even with calls from several threads.
std::atomic<bool> g_reviewRequested{false};
} // namespace

Rateus& Rateus::sharedInstance() {
    static Rateus instance;
    return instance;
}

void Rateus::resetProcessToken() {
    g_reviewRequested = false;
}

void Rateus::showRateUsAlertWithOption() {
    // The token is the process's, not the instance's: a caller with its own instance still
    // gets the prompt requested only once per run.
    if (g_reviewRequested.exchange(true)) return;
    platform::services::StoreReview::requestReview();
}

std::string Rateus::reviewsPageURL() {
    std::string host = BuildSettings::shared().string(BuildSettings::kStoreWebBaseURL);
    // kReviewsPath begins with a slash, so trailing ones are removed first: "host//" becomes
    // "host" and the result has a single slash at the join.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host + kReviewsPath + "?id=" + BuildSettings::shared().string(BuildSettings::kStoreAppIdentifier) +
           "&pageNumber=0&sortOrdering=2&type=Purple+Software&mt=8";
}

void Rateus::openRateUsPage() {
    Application::shared().openURL(reviewsPageURL());
    auto& defaults = platform::foundation::UserDefaults::standard();
    defaults.setBool(kIsRatedKey, true);
    defaults.setBool(kVisitReviewPageKey, true);
}

std::shared_ptr<AlertController> Rateus::showRateUsAlert(ViewController* presenter) {
    auto alert = AlertController::create(kRateAlertTitle, "");
    alert->view()->tag = kRateAlertTag;
    // Button indexes as the alert numbers them: "Later" 0, "Rate Now" 1.
    const char* titles[] = {kLaterTitle, kRateNowTitle};
    for (int index = 0; index < 2; ++index)
        alert->addAction(
            AlertAction::create(titles[index], AlertActionStyle::Default, [this, index](AlertAction&) {
                alertViewClickedButtonAtIndex(kRateAlertTag, index);
            }));
    ViewControllerPtr host =
        presenter ? presenter->shared_from_this() : AppStoryboard::visibleViewController();
    // With neither a presenter nor a visible screen the alert is not shown, yet it is still
    // returned.
    if (host)
        host->presentViewController(alert, true);
    else
        log::warning("Rate alert: no screen to show it on");
    return alert;
}

std::shared_ptr<AlertController> Rateus::showRateUsAlertWithCompletion(std::function<void()> block,
                                                                       ViewController* presenter) {
    // There is room for one block, so a new call replaces the earlier one. It is stored before the
    // alert appears, ready for the tap.
    rateUsClickedBlock = std::move(block);
    return showRateUsAlert(presenter);
}

void Rateus::alertViewClickedButtonAtIndex(int tag, int buttonIndex) {
    if (tag != kRateAlertTag || buttonIndex != 1) return;
    openRateUsPage();
    // Runs after the page was requested and both flags were saved, so the block can already read
    // them.
    if (rateUsClickedBlock) rateUsClickedBlock();
}

} // namespace tintora
