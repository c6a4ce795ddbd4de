// The catalogue screen's frame on a notched phone and the list's more-apps row.

#include "ContentFixture.h"
#include "content/SPShopInfo.h"
#include "content/SPShopItem.h"
#include "content/StoreCollectionView.h"
#include "content/TNContentDownloadableShopVC.h"
#include "engagement/StoreCVCellVRNMoreApps.h"
#include "platform/foundation/Json.h"
#include "platform/net/Reachability.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/ViewRenderer.h"

namespace content_test {
namespace {

using platform::ui::DeviceProfile;

class CatalogueScreenTest : public ContentFixture {
protected:
    void TearDown() override {
        DeviceProfile::setCurrent(DeviceProfile::phone());
        platform::net::Reachability::setDefaultProbe(nullptr);
        ContentFixture::TearDown();
    }
};

TEST_F(CatalogueScreenTest, UnderANotchBothTopBarsAndTheListInsetAre88PointsAndOtherwise64) {
    platform::net::Reachability::setDefaultProbe([](const std::string&) { return false; });
    for (bool notch : {true, false}) {
        SCOPED_TRACE(notch ? "notch" : "phone");
        DeviceProfile::setCurrent(notch ? DeviceProfile::notch() : DeviceProfile::phone());
        auto shop = tintora::TNContentDownloadableShopVC::instantiate();
        ASSERT_TRUE(shop);
        auto root = shop->view();
        shop->initialSetting();
        root->setFrame(platform::ui::Rect({0, 0}, DeviceProfile::current().screenSize));
        root->layoutIfNeeded();
        shop->internetCheckerView->layoutIfNeeded();
        const double expected = notch ? 88 : 64;
        EXPECT_EQ(shop->viewTopBar->frame().height(), expected);
        auto overlayBar = shop->internetCheckerView->viewTopBar.lock();
        ASSERT_TRUE(overlayBar);
        EXPECT_EQ(overlayBar->frame().height(), expected);
        EXPECT_EQ(overlayBar->frame().width(), shop->internetCheckerView->bounds().width());
        EXPECT_EQ(shop->storeCollectionView->contentInset().top, expected);
    }
}

TEST_F(CatalogueScreenTest, WithTheMoreAppsFlagTheRowAfterTheSectionsIsTheMoreAppsCell) {
    auto info = vrnkit::VRObject::initWithInfo<tintora::SPShopInfo>(*platform::foundation::Json::parse(R"({
            "Specials": {"order": 1, "title": "Specials"},
            "Filters": {"order": 2, "items": [{"content": "packs/Autumn.zip"}]},
            "Artworks": {"order": 3, "items": []}})")
                                                                         ->asDictionary());
    ASSERT_EQ(info->numberOfSection(), 3u);
    auto list = tintora::StoreCollectionView::create(platform::ui::Rect(0, 0, 320, 600));
    list->boolShouldLoadMoreApps = true;
    list->setShopInfo(info);
    list->layoutIfNeeded();
    ASSERT_EQ(list->numberOfItemsInSection(0), 4);
    auto row = list->cellForItemAtIndexPath(platform::ui::IndexPath(0, 3));
    auto moreApps = std::dynamic_pointer_cast<tintora::StoreCVCellVRNMoreApps>(row);
    ASSERT_NE(moreApps, nullptr) << (row ? row->className() : std::string("no cell"));
    EXPECT_NE(moreApps->vrnMoreAppsCV, nullptr);
    // The more-apps row is as high as any non-promotion row: floor(320 × 162 / 320).
    EXPECT_EQ(row->frame().height(), 162);

    list->boolShouldLoadMoreApps = false;
    list->reloadData();
    EXPECT_EQ(list->numberOfItemsInSection(0), 3);
}

TEST_F(CatalogueScreenTest, HighlightingBringsTheAskedKindsRowToTheTop) {
    platform::foundation::RunLoop::main().useVirtualClock(); // the move's animation, without waiting
    platform::net::Reachability::setDefaultProbe([](const std::string&) { return false; });
    auto screen = tintora::TNContentDownloadableShopVC::instantiate();
    ASSERT_TRUE(screen);
    screen->view()->setFrame(platform::ui::Rect({0, 0}, DeviceProfile::current().screenSize));
    auto catalogue =
        vrnkit::VRObject::initWithInfo<tintora::SPShopInfo>(*platform::foundation::Json::parse(R"({
            "Filters": {"order": 1, "title": "Filters", "items": [{"content": "packs/Autumn.zip"}]},
            "CreativeLayouts": {"order": 2, "title": "Layouts", "items": [{"content": "packs/Grid.zip"}]},
            "Fonts": {"order": 3, "title": "Fonts", "items": [{"content": "packs/Sans.zip"}]}})")
                                                                 ->asDictionary());
    catalogue->sortSectionsByOrder();
    screen->shop = catalogue;
    screen->storeCollectionView->setShopInfo(catalogue);
    screen->storeCollectionView->layoutIfNeeded();
    auto fontsRow = screen->storeCollectionView->cellForItemAtIndexPath(platform::ui::IndexPath(0, 2));
    ASSERT_TRUE(fontsRow);
    struct Case {
        const char* kind;
        std::vector<std::string> titles;
    };
    for (const Case& c : {Case{"NoSuchKind", {"Filters", "Layouts", "Fonts"}},
                          Case{"SPFontPack", {"Fonts", "Filters", "Layouts"}}}) {
        screen->info = vrnkit::VRObject::create();
        screen->info->setValue(std::string(c.kind), "className");
        screen->shouldHighlightItem = true;
        screen->highlightItem();
        platform::foundation::RunLoop::main().advance(0.5);
        EXPECT_FALSE(screen->shouldHighlightItem);
        std::vector<std::string> titles;
        for (const auto& section : screen->shop->sections)
            titles.push_back(section->title);
        EXPECT_EQ(titles, c.titles) << c.kind;
    }
    screen->storeCollectionView->layoutIfNeeded();
    EXPECT_EQ(screen->storeCollectionView->cellForItemAtIndexPath(platform::ui::IndexPath(0, 0)), fontsRow)
        << "the fonts row's cell now heads the list";
}

TEST_F(CatalogueScreenTest, AFailedDownloadsBannerSlidesInStaysAndThenLeaves) {
    using platform::foundation::RunLoop;
    RunLoop::main().useVirtualClock();
    // Offline while the screen opens (no catalogue fetch), online for the download.
    bool online = false;
    platform::net::Reachability::setDefaultProbe([&online](const std::string&) { return online; });
    trustTestServer(); // the local host allowed; nothing listens on the port: the download fails
    auto screen = tintora::TNContentDownloadableShopVC::instantiate();
    ASSERT_TRUE(screen);
    screen->view()->setFrame(platform::ui::Rect({0, 0}, DeviceProfile::current().screenSize));
    screen->initialSetting();
    screen->view()->layoutIfNeeded();
    auto catalogue = vrnkit::VRObject::initWithInfo<tintora::SPShopInfo>(*platform::foundation::Json::parse(
                                                                              R"({
            "Filters": {"order": 1, "title": "Filters", "items": [{"content": "packs/Autumn.zip"}]}})")
                                                                              ->asDictionary());
    auto item = std::dynamic_pointer_cast<tintora::SPShopItem>(catalogue->sections.at(0)->items->at(0));
    ASSERT_TRUE(item);
    item->content = "https://127.0.0.1:1/contents/Autumn.zip";
    online = true;
    screen->downloadContentForItem(item);
    std::shared_ptr<platform::ui::View> banner;
    auto findBanner = [&] {
        for (auto& v : screen->view()->subviews())
            if (v->accessibilityIdentifier == "downloadFailedBanner") return v;
        return std::shared_ptr<platform::ui::View>();
    };
    ASSERT_TRUE(runMainUntil([&] { return (banner = findBanner()) != nullptr; }));
    const double h = banner->frame().height();
    auto shownY = [&] { return banner->presentation().center.y - h / 2; };
    // It slides in over 0.7 s, holds 1.5 s, slides out over 0.5 s and is removed: drawn so,
    // and in the screen's tree so.
    struct Step {
        double advanceTo;
        bool onScreen;
        double y;
    };
    double t = 0;
    for (const Step& s : {Step{0.35, true, -h / 2}, Step{0.7, true, 0}, Step{2.15, true, 0},
                          Step{2.45, true, -h / 2}, Step{2.75, false, -h}}) {
        SCOPED_TRACE(s.advanceTo);
        RunLoop::main().advance(s.advanceTo - t);
        t = s.advanceTo;
        EXPECT_EQ(banner->superview() != nullptr, s.onScreen);
        if (s.onScreen) {
            EXPECT_NEAR(shownY(), s.y, h / 4);
            // What the screen's tree says (tests, scripts, the accessibility tree): the banner's
            // own frame stays in view until it leaves.
            if (s.advanceTo <= 2.15) {
                EXPECT_EQ(banner->frame().y(), 0);
            }
        }
        // What is drawn: the banner's light blue along the top edge, or the screen under it.
        auto shot = platform::ui::ViewRenderer::snapshot(*screen->view(), 1);
        ASSERT_TRUE(shot);
        const std::uint8_t* px = shot->pixelAt(shot->pixelWidth() / 2, 2);
        EXPECT_EQ(px[2] == 236 && px[1] == 247 && px[0] == 255, s.onScreen);
    }
}

} // namespace
} // namespace content_test
