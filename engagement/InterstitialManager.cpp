#include "engagement/InterstitialManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/services/FullScreenContentDelegate.h"
#include "platform/services/MobileAds.h"
#include "platform/services/screens/AdScreenPresenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Window.h"

namespace tintora {

namespace svc = platform::services;

// Keeps the "an interstitial is on screen" flag in step with the ad screen.
class InterstitialManager::ScreenWatcher : public svc::FullScreenContentDelegate {
public:
    explicit ScreenWatcher(InterstitialManager& owner) : m_owner(owner) {}
    void adDidDismissFullScreenContent(svc::FullScreenPresentingAd&) override {
        m_owner.m_showing = false;
        m_owner.m_onScreen.reset();
    }

private:
    InterstitialManager& m_owner;
};

namespace {

// The controller the ad screen is presented from: the key window's root, else the app
// delegate's window's root.
std::shared_ptr<platform::ui::ViewController> interstitialPresentingRoot() {
    auto& app = platform::ui::Application::shared();
    if (auto* window = app.keyWindow())
        if (auto root = window->rootViewController()) return root;
    if (auto delegate = app.delegate(); delegate && delegate->window)
        return delegate->window->rootViewController();
    return nullptr;
}

} // namespace

InterstitialManager& InterstitialManager::sharedInstance() {
    static InterstitialManager instance;
    return instance;
}

void InterstitialManager::preloadInterstitialAds(const std::vector<std::string>& adUnitIDs) {
    arrIntersitialIDs = adUnitIDs;
    if (!canShowAds()) return;
    m_slots.assign(adUnitIDs.size(), nullptr);
    m_slotLoading.assign(adUnitIDs.size(), false);
    for (std::size_t slot = 0; slot < adUnitIDs.size(); ++slot)
        loadSlot(slot);
}

void InterstitialManager::loadSlot(std::size_t slot) {
    if (slot >= arrIntersitialIDs.size()) return;
    if (m_slots.size() < arrIntersitialIDs.size()) {
        m_slots.resize(arrIntersitialIDs.size());
        m_slotLoading.resize(arrIntersitialIDs.size(), false);
    }
    if (m_slotLoading[slot]) return;
    m_slotLoading[slot] = true;
    const unsigned generation = m_generation;
    svc::InterstitialAd::load(arrIntersitialIDs[slot], svc::AdRequest::request(),
                              [this, slot, generation](std::shared_ptr<svc::InterstitialAd> ad,
                                                       std::optional<svc::ServiceError> error) {
                                  if (generation != m_generation || slot >= m_slots.size()) return;
                                  m_slotLoading[slot] = false;
                                  if (error) {
                                      platform::foundation::log::info("Interstitial failed to load: " +
                                                                      error->message);
                                      return;
                                  }
                                  m_slots[slot] = std::move(ad);
                              });
}

std::shared_ptr<svc::InterstitialAd> InterstitialManager::adAtSlot(std::size_t slot) const {
    return slot < m_slots.size() ? m_slots[slot] : nullptr;
}

void InterstitialManager::showPreloadedInterstitialForAdUnitID(const std::string& adUnitID,
                                                               std::function<void(bool)> completion) {
    auto answer = [&completion](bool shown) {
        if (completion) completion(shown);
    };
    if (!canShowAds()) {
        answer(false);
        return;
    }
    // A slot of the unit holding an ad that was never shown.
    std::optional<std::size_t> ready;
    std::optional<std::size_t> firstOfUnit;
    for (std::size_t slot = 0; slot < arrIntersitialIDs.size(); ++slot) {
        if (arrIntersitialIDs[slot] != adUnitID) continue;
        if (!firstOfUnit) firstOfUnit = slot;
        auto ad = adAtSlot(slot);
        if (ad && !ad->wasUsed() && !ad->isPresented()) {
            ready = slot;
            break;
        }
    }
    auto reloadUnit = [this, &adUnitID, &firstOfUnit] {
        if (!firstOfUnit) {
            platform::foundation::log::info("No interstitial slot for unit " + adUnitID);
            return;
        }
        for (std::size_t slot = *firstOfUnit; slot < arrIntersitialIDs.size(); ++slot) {
            if (arrIntersitialIDs[slot] != adUnitID) continue;
            auto ad = adAtSlot(slot);
            if (!ad || ad->wasUsed()) loadSlot(slot);
        }
    };
    if (!ready) {
        answer(false);
        reloadUnit();
        return;
    }

    auto ad = m_slots[*ready];
    if (!m_watcher) m_watcher = std::make_shared<ScreenWatcher>(*this);
    ad->fullScreenContentDelegate = m_watcher;
    svc::AdPresenter presenter = svc::MobileAds::shared().presenter();
    if (!presenter) presenter = svc::AdScreenPresenter::presenter(&interstitialPresentingRoot);
    ad->present(presenter);
    if (!ad->isPresented()) {
        // Nothing to present from, or another full-screen ad is up: this one is spent.
        answer(false);
        reloadUnit();
        return;
    }
    ++m_presented;
    m_showing = true;
    m_onScreen = ad;
    platform::foundation::dispatch::main().after(0.5, [completion = std::move(completion)] {
        if (completion) completion(true);
    });
}

void InterstitialManager::reset() {
    m_limit = 0;
    m_presented = 0;
    m_showing = false;
    m_slots.clear();
    m_slotLoading.clear();
    m_onScreen.reset();
    ++m_generation;
    arrIntersitialIDs.clear();
}

} // namespace tintora
