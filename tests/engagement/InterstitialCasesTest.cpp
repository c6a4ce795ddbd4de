// The interstitial manager's cases on the virtual clock with the stand-in network's fills:
// the limit, failed and unknown units, the slot a dismissed ad reloads into, the ignore
// flag and a failed presentation, with the order of the announcements.

#include "engagement/InterstitialManager.h"
#include "engagement/InterstitialNotifications.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/MobileAds.h"
#include "platform/services/screens/AdScreenViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/AppHarness.h"

#include <gtest/gtest.h>

namespace tintora {
namespace {

namespace svc = platform::services;
namespace ui = platform::ui;
using testing::AppHarness;

// The position in this list is the slot. u-project stands in slots 3 and 4, but only slots 0 to 3
// receive ads, and a lookup by name finds slot 3. Slot 0, here u-catalogue, is also where an
// unknown unit ends up.
const std::vector<std::string> kUnits = {"u-catalogue", "u-spare", "u-back", "u-project", "u-project"};

// A run of the app with a window and a limit of 2, recording the manager's announcements by name
// in the order they come. The harness is declared first, so it outlives the other members; the
// tokens come after the notices and are released before them.
struct InterstitialRun {
    AppHarness h;
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<ui::ViewController> root = ui::ViewController::create();
    std::vector<std::string> notices;
    std::vector<platform::foundation::ObserverToken> tokens;
    InterstitialManager& manager = InterstitialManager::sharedInstance();

    InterstitialRun() {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // The observers capture this, so a run has to stay where it was built and must not be
        // copied or moved.
        for (const char* name :
             {InterstitialNotifications::kDidReceiveAd, InterstitialNotifications::kDidFailToReceiveAd,
              InterstitialNotifications::kWillPresent, InterstitialNotifications::kWillDismiss,
              InterstitialNotifications::kDidDismiss})
            tokens.push_back(InterstitialNotifications::observe(
                name, [this](const platform::foundation::Notification& n) { notices.push_back(n.name); }));
        manager.setMaximumInterstitialLimit(2);
    }
    // Shows the unit and moves the clock just past the completion delay, so both an immediate
    // refusal and a delayed success are in the result. One element means one answer. The list is
    // shared with the completion, which can then still write to it safely after this method has
    // returned.
    std::vector<bool> show(const std::string& unit) {
        auto answers = std::make_shared<std::vector<bool>>();
        manager.showPreloadedInterstitialForAdUnitID(unit, [answers](bool ok) { answers->push_back(ok); });
        h.advance(InterstitialManager::kCompletionDelay + 0.01);
        return *answers;
    }
    // Does nothing to the screen when no ad is up. Settling afterwards lets the reload that
    // follows a dismissal arrive, which the next show of the same unit depends on.
    void closeAd() {
        if (auto ad = svc::MobileAds::shared().presentedAd()) ad->dismiss();
        h.settle();
    }
};

TEST(InterstitialManagerCases, TheThirdShowOfARunAtLimitTwoIsRefused) {
    InterstitialRun run;
    run.manager.preloadInterstitialAds(kUnits);
    run.h.settle();
    EXPECT_EQ(run.show("u-project"), std::vector<bool>{true});
    run.closeAd();
    EXPECT_EQ(run.show("u-back"), std::vector<bool>{true});
    run.closeAd();
    // Read after both ads were closed, so their reloads are already counted and any further load
    // would come from the refused show.
    const int loads = svc::MobileAds::shared().loadCount("u-project");
    EXPECT_EQ(run.show("u-project"), std::vector<bool>{false});
    EXPECT_EQ(run.manager.presentedCount(), 2);
    // The count is also stored in the user defaults, and the refused show must leave both numbers
    // at 2.
    EXPECT_EQ(
        platform::foundation::UserDefaults::standard().integerForKey(InterstitialManager::kShownCountKey), 2);
    EXPECT_EQ(svc::MobileAds::shared().presentedAd(), nullptr);
    EXPECT_EQ(svc::MobileAds::shared().loadCount("u-project"), loads) << "nothing reloads past the limit";
}

TEST(InterstitialManagerCases, FailedAndUnknownUnitsAnswerNoAtOnce) {
    InterstitialRun run;
    svc::MobileAds::shared().setFill("u-back", svc::AdFill::noFill());
    run.manager.preloadInterstitialAds(kUnits);
    run.h.settle();
    // Only u-back has no fill, so the five listed units give a single failure.
    EXPECT_EQ(
        std::count(run.notices.begin(), run.notices.end(), InterstitialNotifications::kDidFailToReceiveAd),
        1);
    EXPECT_EQ(run.manager.adAtSlot(4), nullptr) << "slot 4 is never filled";
    ASSERT_NE(run.manager.adAtSlot(3), nullptr);

    std::vector<bool> answers;
    run.manager.showPreloadedInterstitialForAdUnitID("u-back", [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, std::vector<bool>{false}) << "at once";
    // One load from the preload and one from this call; the clock has not moved in between.
    EXPECT_EQ(svc::MobileAds::shared().loadCount("u-back"), 2) << "one new load of the failed unit";

    const auto slot0 = run.manager.adAtSlot(0);
    // 0 is the true index of u-catalogue as well as the answer for an unknown unit, so the index
    // alone does not tell whether a unit is listed.
    EXPECT_EQ(run.manager.getIndexForInterstitialId("u-unknown"), 0u);
    run.manager.showPreloadedInterstitialForAdUnitID("u-unknown", [&](bool ok) { answers.push_back(ok); });
    run.h.settle();
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(svc::MobileAds::shared().loadCount("u-unknown"), 1) << "loaded once, into slot 0";
    ASSERT_NE(run.manager.adAtSlot(0), nullptr);
    EXPECT_NE(run.manager.adAtSlot(0), slot0) << "slot 0 now holds the unknown unit's ad";
    // The lookup leads to slot 0, where the new ad has taken the place of the one loaded for
    // u-catalogue.
    EXPECT_TRUE(run.manager.isInterstitialAvailableOfID("u-unknown"));
}

TEST(InterstitialManagerCases, ADismissedProjectAdReloadsIntoSlotThreeWithTheAnnouncementsInOrder) {
    InterstitialRun run;
    run.manager.preloadInterstitialAds(kUnits);
    run.h.settle();
    const auto before = run.manager.adAtSlot(3);
    // Drops the announcements of the preload, so the list below holds only this show, its
    // dismissal and the reload, whose kDidReceiveAd comes last.
    run.notices.clear();
    EXPECT_EQ(run.show("u-project"), std::vector<bool>{true});
    EXPECT_TRUE(run.manager.isInterstitialShowing());
    run.closeAd();
    EXPECT_FALSE(run.manager.isInterstitialShowing());
    EXPECT_EQ(run.notices, (std::vector<std::string>{InterstitialNotifications::kWillPresent,
                                                     InterstitialNotifications::kWillDismiss,
                                                     InterstitialNotifications::kDidDismiss,
                                                     InterstitialNotifications::kDidReceiveAd}));
    EXPECT_NE(run.manager.adAtSlot(3), before);
    EXPECT_EQ(run.manager.adAtSlot(4), nullptr);
    EXPECT_TRUE(run.manager.isInterstitialAvailableOfID("u-project"));
}

TEST(InterstitialManagerCases, WithTheIgnoreFlagNothingIsCountedAndTheLimitNeverBlocks) {
    InterstitialRun run;
    run.manager.boolShouldIgnoreDisplayCondition = true;
    // A limit of 0 would refuse every show without the flag.
    run.manager.setMaximumInterstitialLimit(0);
    run.manager.preloadInterstitialAds(kUnits);
    run.h.settle();
    // Three shows of one unit work because each dismissal reloads its slot before the next round.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(run.show("u-project"), std::vector<bool>{true}) << i;
        run.closeAd();
    }
    EXPECT_EQ(run.manager.presentedCount(), 0);
}

TEST(InterstitialManagerCases, AFailedPresentationIsNotCountedAnswersNoOnceAndReloads) {
    InterstitialRun run;
    run.manager.preloadInterstitialAds(kUnits);
    run.h.settle();
    // Another full-screen ad is up, so this one cannot be presented.
    std::shared_ptr<svc::InterstitialAd> other;
    // Loaded straight from the ad service and not through the manager, so it occupies the screen
    // without touching the manager's count or slots.
    svc::InterstitialAd::load("u-other", svc::AdRequest::request(),
                              [&other](std::shared_ptr<svc::InterstitialAd> ad, auto) {
                                  other = ad;
                                  ad->present();
                              });
    run.h.settle();
    ASSERT_TRUE(svc::MobileAds::shared().presentedAd());
    const int loads = svc::MobileAds::shared().loadCount("u-project");
    std::vector<bool> answers;
    run.manager.showPreloadedInterstitialForAdUnitID("u-project", [&](bool ok) { answers.push_back(ok); });
    // Two seconds are well past the completion delay, so a second answer would have shown up by
    // now.
    run.h.advance(2);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(run.manager.isInterstitialShowing());
    EXPECT_EQ(run.manager.presentedCount(), 0);
    // The ad that could not be presented is replaced by exactly one new load.
    EXPECT_EQ(svc::MobileAds::shared().loadCount("u-project"), loads + 1);
}

} // namespace
} // namespace tintora
