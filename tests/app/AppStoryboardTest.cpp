/*
 * Tests how screens are created from storyboards and put on display, and how the app's information
 * keys are looked up. The navigation tests launch the app first and then swap the window's root
 * for a stack or a plain screen of their own, because the pushes act on whatever root the window
 * has. Harness time is advanced after each push or presentation before the outcome is read.
 */
#include "routing/AppStoryboard.h"
#include "device/AppInfo.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "tests/support/AppHarness.h"

#include <gtest/gtest.h>

namespace tintora {
namespace {

using namespace platform::ui;
using testing::AppHarness;

// A screen that carries a label, so that a stack can be compared as a list of names.
class Named : public ViewController {
public:
    explicit Named(std::string n) : name(std::move(n)) {}
    std::string name;
};

// The cast is unchecked, so this may only be given stacks made up entirely of Named screens, not
// the one the app builds at launch.
std::vector<std::string> names(const NavigationController& nav) {
    std::vector<std::string> out;
    for (const auto& vc : nav.viewControllers())
        out.push_back(std::static_pointer_cast<Named>(vc)->name);
    return out;
}

TEST(AppStoryboard, ReplacingPushKeepsTheRootAndReplacesOnlyWhatIsAboveIt) {
    struct Case {
        long n;
        std::vector<std::string> expected;
    };
    // From A, B, C, n = 1 drops C and n = 2 drops B and C before the new screen goes on. With n =
    // 3 the root would have to go, so nothing is removed; 0, 7 and -1 also end as a plain push.
    const std::vector<Case> cases = {
        {1, {"A", "B", "new"}},      {2, {"A", "new"}},           {0, {"A", "B", "C", "new"}},
        {3, {"A", "B", "C", "new"}}, {7, {"A", "B", "C", "new"}}, {-1, {"A", "B", "C", "new"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("n = " + std::to_string(c.n));
        AppHarness h;
        h.launch();
        auto nav = NavigationController::create();
        nav->setViewControllers({make<Named>("A"), make<Named>("B"), make<Named>("C")});
        h.window().setRootViewController(nav);
        AppStoryboard::storyboard().pushToLast(make<Named>("new"), c.n);
        h.advance(1);
        EXPECT_EQ(names(*nav), c.expected);
    }
}

TEST(AppStoryboard, PushesDoNothingWhenTheRootIsNoNavigationStack) {
    AppHarness h;
    h.launch();
    auto plain = make<Named>("root");
    h.window().setRootViewController(plain);
    AppStoryboard::storyboard().pushToLast(make<Named>("new"), 1);
    // The form without a count has to leave a plain root alone too.
    AppStoryboard::storyboard().pushToLast(make<Named>("new"));
    h.advance(1);
    EXPECT_EQ(h.window().rootViewController(), plain);
    // The new screen must not be presented modally as a substitute for the push either.
    EXPECT_EQ(plain->presentedViewController(), nullptr);
}

TEST(AppStoryboard, LoadsEachStoryboardOnceAndDefaultsToTheMainOne) {
    AppHarness h;
    h.launch();
    Storyboard::registerScene("Extra", "One", [] { return make<Named>("one"); });
    // Taken after the launch, which may load storyboards itself; only the difference is checked.
    int before = AppStoryboard::storyboardLoads();
    auto first = AppStoryboard::storyboard("Extra").viewControllerByStoryboardID("One");
    auto second = AppStoryboard::storyboard("Extra").viewControllerByStoryboardID("One");
    EXPECT_EQ(AppStoryboard::storyboardLoads(), before + 1);
    ASSERT_NE(first, nullptr);
    // The storyboard is loaded once, but the scene is built anew at each request, so callers do
    // not share a screen.
    EXPECT_NE(first, second);
    // An unknown scene is a logged failure, not a crash.
    EXPECT_EQ(AppStoryboard::storyboard("Extra").viewControllerByStoryboardID("Missing"), nullptr);

    EXPECT_EQ(AppStoryboard::storyboard().internalStoryboard->name(), "Main");
    EXPECT_NE(AppStoryboard::storyboard().viewControllerByType("InitialViewController"), nullptr);
}

TEST(AppStoryboard, VisibleScreenAndModalPresentation) {
    AppHarness h;
    h.launch();
    // After a launch this is the top of the navigation stack, not the navigation controller that
    // is the root.
    auto visible = AppStoryboard::visibleViewController();
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(visible->className(), "AllProjectViewController");

    auto modal = make<Named>("modal");
    AppStoryboard::storyboard().showModalViewController(modal);
    h.advance(1);
    EXPECT_EQ(modal->modalPresentationStyle, ModalPresentationStyle::OverCurrentContext);
    // A presented screen takes precedence over the stack beneath it.
    EXPECT_EQ(AppStoryboard::visibleViewController(), modal);
}

// Indexes outside the mapping, here 6 and -1, give an empty key, and a lookup through them gives
// no value instead of an empty string. The bundle name asked for as a number gives no value
// either.
TEST(AppInfo, MapsIndexesToInformationKeys) {
    AppInfo info;
    EXPECT_EQ(info.keyMapper(0), "UIMainStoryboardFile");
    EXPECT_EQ(info.keyMapper(3), "CFBundleIdentifier");
    EXPECT_EQ(info.keyMapper(6), "");
    EXPECT_EQ(info.keyMapper(-1), "");
    EXPECT_EQ(info.stringValueForKey(AppInfoKeyBundleVersion), "1");
    EXPECT_EQ(info.stringValueForKey(AppInfoKeyDisplayName), "NewTintora");
    EXPECT_EQ(info.stringValueForKey(6), std::nullopt);
    EXPECT_EQ(info.stringValueForKey(-1), std::nullopt);
    EXPECT_EQ(info.numberValueForKey(AppInfoKeyBundleName), std::nullopt);
    EXPECT_EQ(info.defaultStoryboardName().toString(), "Main");
}

} // namespace
} // namespace tintora
