// The catalogue screen's frame on a notched phone and the list's more-apps row.

#include "ContentFixture.h"
#include "content/SPShopInfo.h"
#include "content/StoreCollectionView.h"
#include "content/TNContentDownloadableShopVC.h"
#include "engagement/StoreCVCellVRNMoreApps.h"
#include "platform/foundation/Json.h"
#include "platform/net/Reachability.h"
#include "platform/ui/DeviceProfile.h"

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

} // namespace
} // namespace content_test
