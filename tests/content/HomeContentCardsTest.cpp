/*
 * Exercises a horizontal strip of promotion cards under a virtual clock, with a scripted ad fill
 * and a config client backed by a file in the test root. Cards are built from in-memory
 * promotions, a viewer is embedded in a plain view or above a scroll view, and the strip is
 * reached through the viewer's weak collectionView. Frames are read after layoutIfNeeded, and
 * timed steps go through advance, which moves the clock. The device profile, application, ad
 * service and config manager are process-wide, so the fixture resets or restores them around a
 * test.
 */
#include "ContentFixture.h"
#include "content/DynamicContentCollectionViewCell.h"
#include "content/DynamicContentViewer.h"
#include "engagement/RemoteConfigManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/MobileAds.h"
#include "platform/services/RemoteConfig.h"
#include "platform/ui/Application.h"
#include "platform/ui/DeviceProfile.h"

namespace {

using namespace content_test;
using platform::foundation::Value;
using platform::ui::DeviceProfile;
using platform::ui::IndexPath;
using platform::ui::Point;
using platform::ui::Rect;
using namespace tintora;

class HomeContentCardsTest : public ContentFixture {
protected:
    // The base set-up comes first, before root() and the user defaults are used. A launch count of
    // 1 is what promotion_from_launch_no is measured against: a card with 0 is shown, one with 2
    // is dropped. The device profile is saved here, before a test can replace it.
    void SetUp() override {
        ContentFixture::SetUp();
        platform::foundation::RunLoop::main().useVirtualClock();
        platform::ui::Application::shared().resetForTesting();
        platform::foundation::UserDefaults::standard().setInteger("TotalApplicationLaunched", 1);
        m_profile = DeviceProfile::current();
        config = platform::services::RemoteConfig::create(root() / "rc.json");
        RemoteConfigManager::sharedInstance().useClient(config.get());
        RemoteConfigManager::sharedInstance().enableWithDevMode(true);
        platform::services::MobileAds::shared().reset();
    }
    // The config manager was handed a raw pointer to `config`, which dies with the fixture, so it
    // is detached before anything else is taken down.
    void TearDown() override {
        RemoteConfigManager::sharedInstance().useClient(nullptr);
        DeviceProfile::setCurrent(m_profile);
        platform::ui::Application::shared().resetForTesting();
        ContentFixture::TearDown();
    }
    // Settles on both sides of the clock step: first so that work already queued can start its
    // animations, then so that whatever their end has queued is done before the caller checks.
    static void advance(double seconds) {
        dispatch::settle();
        platform::foundation::RunLoop::main().advance(seconds);
        dispatch::settle();
    }
    // Cards whose buttons open https://example.com/<n>.
    static std::vector<DynamicContentPtr> cards(int n, long long fromLaunch = 0) {
        std::vector<PromotionPtr> promotions;
        for (int i = 0; i < n; ++i) {
            auto p = vrnkit::VRObject::initWithInfo<Promotion>(
                {{"title", Value("Card " + std::to_string(i))},
                 {"actionLink", Value("https://example.com/" + std::to_string(i))},
                 {"promotion_from_launch_no", Value(fromLaunch)}});
            promotions.push_back(p);
        }
        return DynamicContent::createContentsFromPromotion(promotions);
    }
    std::shared_ptr<platform::services::RemoteConfig> config;

private:
    DeviceProfile m_profile;
};

TEST_F(HomeContentCardsTest, CardsFillTheStripLessItsInsetsAndFiveOnAPad) {
    struct Case {
        bool pad;
        double width, height, cardWidth;
    };
    // On the phone a card is the strip's width less 10 at either side: 375 - 20 = 355. The pad's
    // 594.4 equals four fifths of the width less the same 20: 768 * 0.8 - 20.
    for (const Case& c : {Case{false, 375, 180, 355}, Case{true, 768, 180, 594.4}}) {
        DeviceProfile::setCurrent(c.pad ? DeviceProfile::pad() : DeviceProfile::phone());
        auto host = platform::ui::View::create(Rect(0, 0, c.width, c.height));
        auto viewer = DynamicContentViewer::embedInView(*host, cards(2));
        auto strip = viewer->collectionView.lock();
        ASSERT_TRUE(strip);
        strip->layoutIfNeeded();
        auto first = strip->layoutAttributesForItemAtIndexPath(IndexPath(0, 0));
        ASSERT_TRUE(first);
        EXPECT_NEAR(first->frame.width(), c.cardWidth, 1e-9) << c.width;
        EXPECT_EQ(first->frame.height(), c.height);
        EXPECT_EQ(strip->contentInset().left, 10);
        EXPECT_EQ(viewer->viewHeight, c.height);
    }
}

TEST_F(HomeContentCardsTest, ASwipeMovesOneCardAndStopsAtTheEnds) {
    auto host = platform::ui::View::create(Rect(0, 0, 375, 180));
    auto viewer = DynamicContentViewer::embedInView(*host, cards(4));
    auto strip = viewer->collectionView.lock();
    strip->layoutIfNeeded();
    auto flow = std::dynamic_pointer_cast<CustomFlow>(strip->collectionViewLayout());
    ASSERT_TRUE(flow);
    struct Case {
        long from;
        double velocity;
        long to;
        double x;
    };
    // A 355-wide card advances the strip by 360, so card n rests at 360n - 10: -10, 350, 710 and
    // 1070 for the four cards. A swipe back from card 0 or on from card 3 keeps the index where it
    // was.
    const Case cases[] = {
        {0, 300, 1, 360 - 10},                          // the next card, less twice the gap
        {1, 300, 2, 720 - 10},  {3, 300, 3, 1080 - 10}, // the last card a swipe reaches
        {0, -300, 0, -10},                              // back from the first: minus the left inset
        {2, -300, 1, 360 - 10}, {2, 0, 2, 720 - 10},    // no velocity: stays
    };
    for (const auto& c : cases) {
        // The index is set by hand, so no row depends on the one before. The proposed offset is
        // 123 in every row, which shows that the target comes from the index and the direction,
        // not from where the scroll would have ended.
        flow->currentIndex = c.from;
        Point target = flow->targetContentOffsetForProposedContentOffset({123, 0}, {c.velocity, 0});
        EXPECT_EQ(flow->currentIndex, c.to) << c.from << " " << c.velocity;
        EXPECT_NEAR(target.x, c.x, 1e-9) << c.from << " " << c.velocity;
    }
}

TEST_F(HomeContentCardsTest, TheAdCardComesFirstAndTapsOnCardsRunTheirActions) {
    // The switch and the ad fill are both in place before loadNativeAd runs, since that call is
    // where the strip takes its ad type.
    config->setDefaults({{"ad_native_home_promotion", Value(1)}});
    platform::services::MobileAds::shared().setDefaultFill(platform::services::AdFill::fill());
    auto host = platform::ui::View::create(Rect(0, 0, 375, 180));
    auto viewer = DynamicContentViewer::embedInView(*host, cards(3));
    auto strip = viewer->collectionView.lock();
    viewer->loadNativeAd();
    EXPECT_EQ(strip->nativeAdType, 1);
    ASSERT_TRUE(runMainUntil([&] { return strip->nativeAdLoaded; }));
    strip->layoutIfNeeded();
    // Three cards and the ad. The ad takes item 0, so card n moves to item n + 1: the tap on item
    // 2 below opens link 1, and item 1 shows "Card 0".
    EXPECT_EQ(strip->numberOfItemsInSection(0), 4);

    auto& app = platform::ui::Application::shared();
    strip->tapItemAtIndexPath(IndexPath(0, 0));
    dispatch::settle();
    EXPECT_TRUE(app.openedURLs().empty()) << "the ad card answers its own taps";
    strip->tapItemAtIndexPath(IndexPath(0, 2));
    dispatch::settle();
    EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"https://example.com/1"}));

    // The card cell shows its texts, and a button only with a link.
    auto cell = std::dynamic_pointer_cast<DynamicContentCollectionViewCell>(
        strip->cellForItemAtIndexPath(IndexPath(0, 1)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->lblHeader->text(), "Card 0");
    EXPECT_FALSE(cell->btnGetNow->isHidden());
    EXPECT_EQ(cell->btnGetNow->frame().maxX(), cell->contentView()->bounds().width() - 15);

    // Without the switch no ad is asked for.
    config->setDefaults({{"ad_native_home_promotion", Value(0)}});
    // A fresh viewer, because the first one already holds a loaded ad. The second of virtual time
    // gives an ad that was wrongly requested a chance to arrive before the checks.
    auto plain = DynamicContentViewer::embedInView(*host, cards(1));
    plain->loadNativeAd();
    advance(1);
    EXPECT_FALSE(plain->collectionView.lock()->nativeAdLoaded);
    EXPECT_EQ(plain->collectionView.lock()->numberOfItemsInSection(0), 1);
}

TEST_F(HomeContentCardsTest, TheStripSlidesInAboveTheListFollowsItAndGivesTheSpaceBack) {
    auto window = platform::ui::View::create(Rect(0, 0, 375, 667));
    auto list = platform::ui::ScrollView::create(Rect(0, 64, 375, 603));
    list->setContentSize({375, 2000});
    list->setContentInset({20, 0, 0, 0});
    list->setContentOffset({0, -20});
    window->addSubview(list);

    // Cards shown from launch 2: once the rule is checked again at launch 1, none is left.
    auto viewer = DynamicContentViewer::embedInScrollView(list, cards(2, 0), 180);
    window->addSubview(viewer);
    EXPECT_FALSE(list->scrollEnabled) << "the list waits while the strip comes in";
    // The strip comes to rest where the content used to begin, at 64 + 20 = 84. The top inset
    // grows by its height, 20 + 180 = 200, and the offset goes to -200 so the list still sits at
    // its top.
    advance(DynamicContentViewer::kAnimationDuration + 0.1);
    EXPECT_EQ(viewer->frame().origin.y, 84);
    EXPECT_EQ(list->contentInset().top, 200);
    EXPECT_EQ(list->contentOffset().y, -200);
    EXPECT_TRUE(list->scrollEnabled);
    EXPECT_TRUE(viewer->keyPathRegistered);

    // From -200 to -100 the content moves up by 100, and the strip with it, to -16.
    list->setContentOffset({0, -100});
    EXPECT_EQ(viewer->frame().origin.y, 84 - 100) << "moves with the content";

    int posted = 0;
    auto token = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        DynamicContentViewer::kDynamicContentEmptyNotification, nullptr,
        [&](const platform::foundation::Notification&) { ++posted; });
    auto strip = viewer->collectionView.lock();
    // The rule is changed on the cards the strip already holds; nothing is filtered until the
    // reload below.
    for (auto& card : strip->arrDataSource)
        card->promotion()->promotion_from_launch_no = 2;
    strip->reloadDynamicContent();
    // Checked before the clock moves: the strip stops following the list as soon as the reload
    // finds no card, not when the slide-out ends.
    EXPECT_FALSE(viewer->keyPathRegistered);
    advance(DynamicContentViewer::kAnimationDuration + 0.1);
    EXPECT_EQ(list->contentInset().top, 20) << "the inset before the slide-in";
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(viewer->superview(), nullptr);
    // The list is scrolled and the strip reloaded once more after its removal, so a second
    // notification would show up in `posted`.
    list->setContentOffset({0, 50});
    strip->reloadDynamicContent();
    advance(1);
    EXPECT_EQ(posted, 1) << "an empty strip stays quiet";
}

} // namespace
