#pragma once
// The owner of the preloaded interstitials. The unit list is loaded at launch into numbered
// slots (a unit's slot is its position in the list); loaded ads wait in a dictionary by
// unit. A show request places a hidden host screen in the key window and presents the unit's
// waiting ad over the window's top screen (through the ad presenter the app installs at
// start-up), counts it against the per-run limit and answers YES half a second later; with no
// ad waiting it answers NO at once and loads the unit again; past the limit it answers NO.
// A dismissed ad's unit is loaded again. Loads, presentations and dismissals are announced
// (InterstitialNotifications).
//
// Every show request is answered exactly once: an ad that fails to present is not counted,
// clears the showing state, answers NO and its unit is loaded again; a unit that is not in
// the list answers NO and loads nothing.

#include "engagement/InterstitialViewController.h"
#include "platform/services/FullScreenContentDelegate.h"
#include "platform/services/InterstitialAd.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tintora {

class InterstitialManager {
public:
    static constexpr const char* kShownCountKey = "kCurrentSessionInterstitialAdShown";
    static constexpr double kCompletionDelay = 0.5;
    static constexpr std::size_t kSlotCount = 5;

    static InterstitialManager& sharedInstance();

    void setMaximumInterstitialLimit(long limit) { intMaximumInterstitialLimit = limit; }
    long maximumInterstitialLimit() const { return intMaximumInterstitialLimit; }
    // Interstitials presented in this run ("kCurrentSessionInterstitialAdShown").
    long presentedCount() const;
    bool shouldDisplayAd() const;
    bool canShowAds() const { return shouldDisplayAd(); }

    void preloadInterstitialAds(const std::vector<std::string>& adUnitIDs);
    void showPreloadedInterstitialForAdUnitID(const std::string& adUnitID,
                                              std::function<void(bool)> completion);
    void showAfterLoadingInterstitialForAdUnitID(const std::string& adUnitID,
                                                 std::function<void(bool)> completion);
    bool isInterstitialShowing() const { return boolInterstitialIsShowing; }
    // Tests and the home screen's own checks.
    void setInterstitialShowing(bool showing) { boolInterstitialIsShowing = showing; }
    bool isInterstitialAvailableOfID(const std::string& adUnitID) const;
    void reloadInterstitialForAdUnit(const std::string& adUnitID);
    // The first slot of the unit in `arrIntersitialIDs`; 0 for a unit not in the list (it is
    // then loaded into slot 0).
    std::size_t getIndexForInterstitialId(const std::string& adUnitID) const;
    void loadInterstitialForAdUnit(const std::string& adUnitID, std::size_t slot);
    platform::services::AdRequest admobRequest() const;
    // The ad that loaded last into a slot (slots 0 to 3; slot 4 stays empty).
    std::shared_ptr<platform::services::InterstitialAd> adAtSlot(std::size_t slot) const;
    std::shared_ptr<InterstitialViewController> hostViewController() const {
        return admobFullscreenHostViewController;
    }

    bool boolShouldIgnoreDisplayCondition = false;
    bool boolInterstitialIsShowing = false;
    bool boolShowInterstitialAfterLoad = false;
    std::shared_ptr<platform::services::InterstitialAd> interstitial;
    std::vector<std::string> arrIntersitialIDs;
    std::map<std::string, std::shared_ptr<platform::services::InterstitialAd>> dicInterstitials;
    std::function<void(bool)> intersitialCompletion;
    std::shared_ptr<InterstitialViewController> admobFullscreenHostViewController;
    std::string strRequestedAdUnitID;
    long intMaximumInterstitialLimit = 0;

    // Back to a fresh manager (tests).
    void reset();

private:
    InterstitialManager();
    class ContentDelegate;
    void showInterstitialForAdUnitID(const std::string& adUnitID, std::function<void(bool)> completion);
    void presentInterstitial(const std::shared_ptr<platform::services::InterstitialAd>& ad);
    void answer(bool shown);
    void adDidDismiss(platform::services::FullScreenPresentingAd& ad);
    void adDidFailToPresent(platform::services::FullScreenPresentingAd& ad);

    std::array<std::shared_ptr<platform::services::InterstitialAd>, kSlotCount> m_slots;
    std::shared_ptr<ContentDelegate> m_contentDelegate;
    // Bumped by reset() and by every answered request, so late answers are dropped.
    unsigned m_generation = 0;
    unsigned m_request = 0;
    // The ad on screen: the ad screen holds it only weakly.
    std::shared_ptr<platform::services::InterstitialAd> m_onScreen;
};

} // namespace tintora
