/*
 * Loads interstitials by ad unit, keeps the waiting ones in dicInterstitials and shows one on
 * request, telling the caller through a completion whether it was shown. A show call records the
 * unit and the mode, then presents a waiting ad or starts a load; in the show-after-load mode the
 * load's callback does the presenting. Dismissal and failed presentation both lead to a reload of
 * the unit. Late callbacks are checked against two counters: m_generation changes on reset,
 * m_request with each answer.
 */
#include "engagement/InterstitialManager.h"

#include "engagement/InterstitialNotifications.h"
#include "engagement/VRNTestDevices.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace tintora {

namespace svc = platform::services;
namespace ui = platform::ui;
namespace log = platform::foundation::log;
using platform::foundation::UserDefaults;

// The manager hears what happens to every ad it loaded.
class InterstitialManager::ContentDelegate : public svc::FullScreenContentDelegate {
public:
    explicit ContentDelegate(InterstitialManager& owner) : m_owner(owner) {}
    void adWillPresentFullScreenContent(svc::FullScreenPresentingAd&) override {
        InterstitialNotifications::post(InterstitialNotifications::kWillPresent);
    }
    void adDidFailToPresentFullScreenContentWithError(svc::FullScreenPresentingAd& ad,
                                                      const svc::ServiceError& error) override {
        log::info("Interstitial failed to present: " + error.message);
        m_owner.adDidFailToPresent(ad);
    }
    void adDidDismissFullScreenContent(svc::FullScreenPresentingAd& ad) override { m_owner.adDidDismiss(ad); }

private:
    InterstitialManager& m_owner;
};

InterstitialManager::InterstitialManager() {
    // The count is stored in user defaults but starts from 0 with the manager, so the limit
    // applies to one run of the app.
    UserDefaults::standard().setInteger(kShownCountKey, 0);
}

InterstitialManager& InterstitialManager::sharedInstance() {
    static InterstitialManager instance;
    return instance;
}

long InterstitialManager::presentedCount() const {
    return static_cast<long>(UserDefaults::standard().integerForKey(kShownCountKey));
}

bool InterstitialManager::shouldDisplayAd() const {
    // With a limit of 3, counts 0, 1 and 2 allow an ad and 3 does not. A limit of 0 allows none
    // unless the condition is ignored.
    return boolShouldIgnoreDisplayCondition || presentedCount() < intMaximumInterstitialLimit;
}

void InterstitialManager::preloadInterstitialAds(const std::vector<std::string>& adUnitIDs) {
    // Stored even when the limit stops the loading, because later loads look up their slot in this
    // list.
    arrIntersitialIDs = adUnitIDs;
    if (!shouldDisplayAd()) return;
    for (std::size_t slot = 0; slot < arrIntersitialIDs.size(); ++slot)
        loadInterstitialForAdUnit(arrIntersitialIDs[slot], slot);
}

// A unit listed twice resolves to its first place: in {A, B, C, D, D}, D gives 3.
std::size_t InterstitialManager::getIndexForInterstitialId(const std::string& adUnitID) const {
    for (std::size_t i = 0; i < arrIntersitialIDs.size(); ++i)
        if (arrIntersitialIDs[i] == adUnitID) return i;
    return 0;
}

svc::AdRequest InterstitialManager::admobRequest() const {
    VRNTestDevices::getVRNTestDevices();
    return svc::AdRequest::request();
}

std::shared_ptr<svc::InterstitialAd> InterstitialManager::adAtSlot(std::size_t slot) const {
    // The last slot reads as null, the same as an index past the end, which matches the load
    // callback leaving it unfilled.
    return slot < m_slots.size() - 1 ? m_slots[slot] : nullptr;
}

bool InterstitialManager::isInterstitialAvailableOfID(const std::string& adUnitID) const {
    return dicInterstitials.count(adUnitID) > 0;
}

void InterstitialManager::reloadInterstitialForAdUnit(const std::string& adUnitID) {
    loadInterstitialForAdUnit(adUnitID, getIndexForInterstitialId(adUnitID));
}

void InterstitialManager::loadInterstitialForAdUnit(const std::string& adUnitID, std::size_t slot) {
    // The unit counts as unavailable from here until a load succeeds, so a spent ad is not offered
    // again. A failed load leaves it unavailable.
    dicInterstitials.erase(adUnitID);
    const unsigned generation = m_generation;
    svc::InterstitialAd::load(
        adUnitID, admobRequest(),
        [this, adUnitID, slot, generation](std::shared_ptr<svc::InterstitialAd> ad,
                                           std::optional<svc::ServiceError> error) {
            if (generation != m_generation) return;
            if (error || !ad) {
                log::info("Interstitial failed to load: " + (error ? error->message : std::string()));
                InterstitialNotifications::post(InterstitialNotifications::kDidFailToReceiveAd);
                // Only a failure of the unit being waited for ends the request; a failed preload
                // of another unit leaves it waiting.
                if (boolShowInterstitialAfterLoad && adUnitID == strRequestedAdUnitID) {
                    // Cleared before answering because the completion may start a new
                    // show-after-load request, whose own flag must survive.
                    boolShowInterstitialAfterLoad = false;
                    answer(false);
                }
                return;
            }
            interstitial = ad;
            if (!m_contentDelegate) m_contentDelegate = std::make_shared<ContentDelegate>(*this);
            ad->fullScreenContentDelegate = m_contentDelegate;
            // Slot 4 repeats slot 3's unit; its ad only refreshes that unit's waiting ad.
            if (slot < kSlotCount - 1) m_slots[slot] = ad;
            InterstitialNotifications::postDidReceiveAd(adUnitID);
            if (boolShowInterstitialAfterLoad && adUnitID == strRequestedAdUnitID)
                presentInterstitial(ad);
            else
                dicInterstitials[adUnitID] = ad;
        });
}

void InterstitialManager::showPreloadedInterstitialForAdUnitID(const std::string& adUnitID,
                                                               std::function<void(bool)> completion) {
    // Set before the shared path runs, which reads it to decide whether a missing ad is answered
    // NO at once or after the load.
    boolShowInterstitialAfterLoad = false;
    strRequestedAdUnitID = adUnitID;
    showInterstitialForAdUnitID(adUnitID, std::move(completion));
}

void InterstitialManager::showAfterLoadingInterstitialForAdUnitID(const std::string& adUnitID,
                                                                  std::function<void(bool)> completion) {
    boolShowInterstitialAfterLoad = true;
    strRequestedAdUnitID = adUnitID;
    showInterstitialForAdUnitID(adUnitID, std::move(completion));
}

void InterstitialManager::answer(bool shown) {
    // One answer per request.
    auto completion = std::move(intersitialCompletion);
    // The member has to be empty before the call, since the completion may itself ask for another
    // ad and install a new completion. A moved-from std::function is not guaranteed to be empty,
    // hence the explicit null.
    intersitialCompletion = nullptr;
    // Makes any delayed YES still queued for this request out of date.
    ++m_request;
    if (completion) completion(shown);
}

void InterstitialManager::showInterstitialForAdUnitID(const std::string& adUnitID,
                                                      std::function<void(bool)> completion) {
    if (!admobFullscreenHostViewController)
        admobFullscreenHostViewController = ui::make<InterstitialViewController>();
    // A request still waiting for its answer is answered before the new one replaces it.
    if (intersitialCompletion) answer(false);
    intersitialCompletion = std::move(completion);
    boolInterstitialIsShowing = false;
    if (!shouldDisplayAd()) {
        answer(false);
        return;
    }
    if (auto it = dicInterstitials.find(adUnitID); it != dicInterstitials.end()) {
        presentInterstitial(it->second);
        return;
    }
    boolInterstitialIsShowing = false;
    // In the preloaded mode the caller hears NO right away and the load below serves a later
    // request. In the other mode the completion stays stored until the load's callback settles it.
    if (!boolShowInterstitialAfterLoad) answer(false);
    loadInterstitialForAdUnit(adUnitID, getIndexForInterstitialId(adUnitID));
}

void InterstitialManager::presentInterstitial(const std::shared_ptr<svc::InterstitialAd>& ad) {
    // The request is being served now, so the next ad loaded for this unit must go into
    // dicInterstitials instead of being presented.
    boolShowInterstitialAfterLoad = false;
    boolInterstitialIsShowing = true;
    auto host = admobFullscreenHostViewController;
    if (!host) host = admobFullscreenHostViewController = ui::make<InterstitialViewController>();
    auto hostView = host->view();
    // The host only lends its place in the window: nothing of it is ever seen or touched,
    // also when the platform shows a presenter again after its presented screen closes.
    hostView->setBackgroundColor(platform::graphics::Color::clear());
    hostView->userInteractionEnabled = false;
    // Removing and adding again puts the host into whichever window is key now, above its other
    // subviews.
    hostView->removeFromSuperview();
    if (auto* window = ui::Application::shared().keyWindow()) window->addSubview(hostView);
    hostView->setHidden(true);

    // Read before present, because a failure reported during that call goes through answer and
    // raises the number. If it was 7 and is 8 afterwards, the show is neither counted nor answered
    // again.
    const unsigned request = m_request;
    // Keeps the ad alive while it is on screen, independently of its entry in dicInterstitials.
    m_onScreen = ad;
    // The presenter the app installs at start-up shows the ad over the key window's top screen.
    ad->present();
    if (request != m_request || !ad->isPresented()) {
        // The failure has been handled (not counted, answered NO, reloaded).
        if (m_onScreen == ad && !ad->isPresented()) m_onScreen.reset();
        return;
    }
    // Shows made while the condition is ignored do not use up the limit.
    if (!boolShouldIgnoreDisplayCondition)
        UserDefaults::standard().setInteger(kShownCountKey, presentedCount() + 1);
    const unsigned generation = m_generation;
    // YES is given only after the delay. If a newer show call comes first, it answers this request
    // NO and changes m_request, so the block then does nothing.
    platform::foundation::dispatch::main().after(kCompletionDelay, [this, request, generation] {
        if (generation != m_generation || request != m_request) return;
        answer(true);
    });
}

void InterstitialManager::adDidFailToPresent(svc::FullScreenPresentingAd& ad) {
    boolInterstitialIsShowing = false;
    if (m_onScreen.get() == &ad) m_onScreen.reset();
    const std::string unit = ad.adUnitID();
    // A request already answered has no completion left, so this then only raises the request
    // number.
    answer(false);
    reloadInterstitialForAdUnit(unit);
}

void InterstitialManager::adDidDismiss(svc::FullScreenPresentingAd& ad) {
    boolInterstitialIsShowing = false;
    if (admobFullscreenHostViewController) admobFullscreenHostViewController->view()->setHidden(true);
    // Copied before m_onScreen is released, which may be the last reference to the ad.
    const std::string unit = ad.adUnitID();
    if (m_onScreen.get() == &ad) m_onScreen.reset();
    // Starts before the dismissal is announced, so the closed ad has already left dicInterstitials
    // when observers hear of it.
    reloadInterstitialForAdUnit(unit);
    InterstitialNotifications::post(InterstitialNotifications::kWillDismiss);
    InterstitialNotifications::post(InterstitialNotifications::kDidDismiss);
}

void InterstitialManager::reset() {
    boolShouldIgnoreDisplayCondition = false;
    boolInterstitialIsShowing = false;
    boolShowInterstitialAfterLoad = false;
    interstitial.reset();
    arrIntersitialIDs.clear();
    dicInterstitials.clear();
    // A waiting completion is dropped without being called, unlike when a new request replaces it.
    intersitialCompletion = nullptr;
    if (admobFullscreenHostViewController) admobFullscreenHostViewController->view()->removeFromSuperview();
    admobFullscreenHostViewController.reset();
    strRequestedAdUnitID.clear();
    // With the limit back at 0, a new one has to be set before ads are loaded or shown under the
    // normal condition.
    intMaximumInterstitialLimit = 0;
    m_slots = {};
    m_onScreen.reset();
    // Load callbacks and delayed answers from before the reset carry the old number and return
    // early, so they cannot refill the cleared state.
    ++m_generation;
    UserDefaults::standard().setInteger(kShownCountKey, 0);
}

} // namespace tintora
