// The catalogue screen's frame on a notched phone and the list's more-apps row.

#include "ContentFixture.h"
#include "content/SPShopInfo.h"
#include "content/SPShopItem.h"
#include "content/StoreCollectionCellDefault.h"
#include "content/StoreCollectionView.h"
#include "content/TNContentDownloadableShopVC.h"
#include "engagement/StoreCVCellVRNMoreApps.h"
#include "platform/foundation/Json.h"
#include "platform/net/Reachability.h"
#include "platform/services/RestDatabaseBackend.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"
#include "tests/support/platform/LogLines.h"
#include "ui/CustomAlertManager.h"
#include "ui/CustomTopAlertView.h"
#include "vrnkit/VRNInternetConnection.h"

namespace content_test {
namespace {

using platform::ui::DeviceProfile;

// Builds catalogues from small JSON texts, hands them to the shop screen or its list, and checks
// what is then laid out, logged or drawn: bar heights, rows and their order, the overlay's message
// and the failure banners. Work that finishes later is awaited with runMainUntil, while animations
// are stepped on the run loop's virtual clock, so timings are exact and cost no waiting. The
// device profile and the reachability probe are process-wide, so a test sets them before it makes
// its screen and TearDown puts them back.
class CatalogueScreenTest : public ContentFixture {
protected:
    // Two tests install a probe that refers to a local variable of the test body, so a probe left
    // in place would be called by later tests after that variable is gone. The profile goes back
    // to the plain phone for the same reason of shared state.
    void TearDown() override {
        DeviceProfile::setCurrent(DeviceProfile::phone());
        platform::net::Reachability::setDefaultProbe(nullptr);
        ContentFixture::TearDown();
    }
};

// The screen and the overlay lying over it each have a top bar of their own. Both must have the
// height by which the list is inset, or the first row would start under a bar or leave a gap below
// it.
TEST_F(CatalogueScreenTest, UnderANotchBothTopBarsAndTheListInsetAre88PointsAndOtherwise64) {
    platform::net::Reachability::setDefaultProbe([](const std::string&) { return false; });
    for (bool notch : {true, false}) {
        SCOPED_TRACE(notch ? "notch" : "phone");
        // Set before the screen is instantiated, so that sizes taken from the profile while the
        // screen is built belong to this case and not to the one before.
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
        // The overlay refers to its bar weakly, so the pointer is locked and checked before the
        // frame is read.
        auto overlayBar = shop->internetCheckerView->viewTopBar.lock();
        ASSERT_TRUE(overlayBar);
        EXPECT_EQ(overlayBar->frame().height(), expected);
        EXPECT_EQ(overlayBar->frame().width(), shop->internetCheckerView->bounds().width());
        EXPECT_EQ(shop->storeCollectionView->contentInset().top, expected);
    }
}

// The more-apps row is no section of the catalogue: the list adds it after the last one. With
// three sections at items 0 to 2 it is item 3.
TEST_F(CatalogueScreenTest, WithTheMoreAppsFlagTheRowAfterTheSectionsIsTheMoreAppsCell) {
    auto info = vrnkit::VRObject::initWithInfo<tintora::SPShopInfo>(*platform::foundation::Json::parse(R"({
            "Specials": {"order": 1, "title": "Specials"},
            "Filters": {"order": 2, "items": [{"content": "packs/Autumn.zip"}]},
            "Artworks": {"order": 3, "items": []}})")
                                                                         ->asDictionary());
    // A section without items ("Specials") and one with an empty list ("Artworks") both still
    // count. If either were dropped, the extra row would not be at item 3.
    ASSERT_EQ(info->numberOfSection(), 3u);
    auto list = tintora::StoreCollectionView::create(platform::ui::Rect(0, 0, 320, 600));
    // Set before the catalogue is handed over, so the first layout already counts 3 sections + 1
    // row = 4.
    list->boolShouldLoadMoreApps = true;
    list->setShopInfo(info);
    list->layoutIfNeeded();
    ASSERT_EQ(list->numberOfItemsInSection(0), 4);
    auto row = list->cellForItemAtIndexPath(platform::ui::IndexPath(0, 3));
    auto moreApps = std::dynamic_pointer_cast<tintora::StoreCVCellVRNMoreApps>(row);
    // On failure the message names the class of the cell that came instead, or says that there was
    // none.
    ASSERT_NE(moreApps, nullptr) << (row ? row->className() : std::string("no cell"));
    EXPECT_NE(moreApps->vrnMoreAppsCV, nullptr);
    // The more-apps row is as high as any non-promotion row: floor(320 × 162 / 320).
    EXPECT_EQ(row->frame().height(), 162);

    // Changing the flag is followed by reloadData, and the count falls from 4 to 3 without the
    // catalogue being set again.
    list->boolShouldLoadMoreApps = false;
    list->reloadData();
    EXPECT_EQ(list->numberOfItemsInSection(0), 3);
}

// An item grid rests with its first item one spacing in from the left edge (10 points on a
// phone, 27 on a pad), the items that far apart, each a square as high as the grid.
TEST_F(CatalogueScreenTest, TheItemGridStartsOneSpacingInFromTheLeftOnEveryDevice) {
    auto info = vrnkit::VRObject::initWithInfo<tintora::SPShopInfo>(*platform::foundation::Json::parse(R"({
            "Filters": {"order": 1, "title": "Filters", "items": [
                {"content": "packs/A.zip"}, {"content": "packs/B.zip"}, {"content": "packs/C.zip"}]}})")
                                                                         ->asDictionary());
    // One catalogue serves both profiles; the list is made anew for each, as wide as that device's
    // screen and 600 points high.
    for (const auto& [profile, spacing] :
         {std::pair{DeviceProfile::phone(), 10.0}, std::pair{DeviceProfile::pad(), 27.0}}) {
        SCOPED_TRACE(profile.name);
        DeviceProfile::setCurrent(profile);
        auto list =
            tintora::StoreCollectionView::create(platform::ui::Rect(0, 0, profile.screenSize.width, 600));
        list->setShopInfo(info);
        list->layoutIfNeeded();
        auto row = std::dynamic_pointer_cast<tintora::StoreCollectionCellDefault>(
            list->cellForItemAtIndexPath(platform::ui::IndexPath(0, 0)));
        ASSERT_TRUE(row);
        // The row is laid out before its grid, because the grid gets its bounds from the row. The
        // side expected below is read from those bounds, so it has to wait for both.
        row->layoutIfNeeded();
        auto grid = row->collectionView;
        grid->layoutIfNeeded();
        const double side = grid->bounds().height();
        // Two items are enough: the first shows the distance from the left edge, the second the
        // gap between neighbours.
        for (int item = 0; item < 2; ++item) {
            auto cell = grid->cellForItemAtIndexPath(platform::ui::IndexPath(0, item));
            ASSERT_TRUE(cell) << item;
            // Measured in the row's coordinates, not the grid's, so the grid's own position and
            // its scroll offset are included. The check is on where the item rests to the eye,
            // however the spacing is brought about.
            const auto frame = cell->convertRectTo(cell->bounds(), row.get());
            // On a phone item 0 is at 10 and item 1 at 10 + side + 10; on a pad they are at 27 and
            // 27 + side + 27.
            EXPECT_DOUBLE_EQ(frame.x(), spacing + item * (side + spacing)) << item;
            EXPECT_DOUBLE_EQ(frame.width(), side) << item;
            EXPECT_DOUBLE_EQ(frame.height(), side) << item;
        }
    }
}

// The screen's info names the wanted kind by class name, and highlightItem moves the matching
// section to the front, in the catalogue as well as in the list.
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
    // The catalogue is built from a plain value here, so the test sorts it itself. The sections
    // are then Filters, Layouts, Fonts, which makes the fonts row item 2.
    catalogue->sortSectionsByOrder();
    // The screen and the list get the same catalogue object: the titles are read from the
    // screen's, the cells from the list's.
    screen->shop = catalogue;
    screen->storeCollectionView->setShopInfo(catalogue);
    screen->storeCollectionView->layoutIfNeeded();
    // Kept to compare at the end: the very same cell must have travelled to the top.
    auto fontsRow = screen->storeCollectionView->cellForItemAtIndexPath(platform::ui::IndexPath(0, 2));
    ASSERT_TRUE(fontsRow);
    struct Case {
        const char* kind;
        std::vector<std::string> titles;
    };
    // The unknown kind comes first because both cases share one screen: it must leave the order
    // untouched for the second case to start from. Fonts is then moved, not swapped, so Filters
    // and Layouts keep their order behind it; a swap would give Fonts, Layouts, Filters.
    for (const Case& c : {Case{"NoSuchKind", {"Filters", "Layouts", "Fonts"}},
                          Case{"SPFontPack", {"Fonts", "Filters", "Layouts"}}}) {
        screen->info = vrnkit::VRObject::create();
        screen->info->setValue(std::string(c.kind), "className");
        screen->shouldHighlightItem = true;
        screen->highlightItem();
        platform::foundation::RunLoop::main().advance(0.5);
        // The request is used up even when no section matches, so it cannot fire again later.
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

// A catalogue the server sends and the reader refuses (nested far deeper than a document may
// be) is said in the overlay, in the spinner's place, and in the log with the reason.
TEST_F(CatalogueScreenTest, ACatalogueTheReaderRefusesIsSaidOnScreenAndInTheLog) {
    // Reported as online, so that opening the screen does ask the database for the catalogue.
    platform::net::Reachability::setDefaultProbe([](const std::string&) { return true; });
    // The brackets are balanced, 100000 opened and 100000 closed, so the text is well formed and
    // depth alone is the ground for refusing it.
    const std::string deep = "{\"Shop\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    // The function passed in stands for the network: it answers at once with status 200 and the
    // deep text, so the request succeeds and the failure comes from reading the body.
    platform::services::Database::database()->setBackend(
        std::make_shared<platform::services::RestDatabaseBackend>("http://127.0.0.1:9/db",
                                                                  [deep](const std::string&, auto done) {
                                                                      platform::net::HttpResponse response;
                                                                      response.status = 200;
                                                                      response.body = deep;
                                                                      done(response);
                                                                  }));
    // Listening starts before the screen exists, so the lines of its first read are caught too.
    platform_test::LogLines log;
    auto screen = tintora::TNContentDownloadableShopVC::instantiate();
    ASSERT_TRUE(screen);
    screen->view()->setFrame(platform::ui::Rect({0, 0}, DeviceProfile::current().screenSize));
    screen->initialSetting();
    auto overlay = screen->internetCheckerView;
    auto box = overlay->viewNoInternetContainer.lock();
    ASSERT_TRUE(box && !box->subviews().empty());
    // The message is found by position: it has to remain the container's first subview.
    auto message = std::dynamic_pointer_cast<platform::ui::Label>(box->subviews().front());
    ASSERT_TRUE(message);
    ASSERT_TRUE(runMainUntil([&] { return message->text() == screen->kShopUnavailableText; }));
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_EQ(overlay->alpha(), 1);
    EXPECT_EQ(box->alpha(), 1);
    // The message's box and the spinner's container trade places through alpha: one at 1, the
    // other at 0.
    EXPECT_EQ(overlay->viewLoadingContainer.lock()->alpha(), 0);
    // (The overlay's reachability check may ask again meanwhile: each read says it.)
    const auto said = log.matching("cannot read Shop");
    ASSERT_FALSE(said.empty());
    for (const auto& line : said)
        EXPECT_NE(line.find("nested too deeply"), std::string::npos) << line;
    // Each failed read leaves two lines, one with the reason and one saying there is no catalogue.
    // Comparing the counts holds however many reads took place.
    EXPECT_EQ(log.matching("Shop: no catalogue").size(), said.size());
}

TEST_F(CatalogueScreenTest, AFailedDownloadsBannerSlidesInStaysAndThenLeaves) {
    using platform::foundation::RunLoop;
    RunLoop::main().useVirtualClock();
    // Offline while the screen opens (no catalogue fetch), online for the download.
    bool online = false;
    // The probe reads the variable by reference, so setting it later changes the answer without
    // installing a new probe.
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
    // The catalogue serves just to obtain a pack's model; it is never given to the screen.
    auto item = std::dynamic_pointer_cast<tintora::SPShopItem>(catalogue->sections.at(0)->items->at(0));
    ASSERT_TRUE(item);
    // Assigned on the finished model, because building a pack from its record puts the shop's base
    // URL in front of the content path.
    item->content = "https://127.0.0.1:1/contents/Autumn.zip";
    online = true;
    screen->downloadContentForItem(item);
    std::shared_ptr<platform::ui::View> banner;
    auto findBanner = [&] {
        for (auto& v : screen->view()->subviews())
            if (v->accessibilityIdentifier == "downloadFailedBanner") return v;
        return std::shared_ptr<platform::ui::View>();
    };
    // The pointer stored here keeps the banner alive after the screen removes it, so its missing
    // superview can still be checked at the last step.
    ASSERT_TRUE(runMainUntil([&] { return (banner = findBanner()) != nullptr; }));
    const double h = banner->frame().height();
    // The presentation holds the position as drawn in mid-animation, whereas the frame already
    // holds the target. Centre minus half the height gives the top edge.
    auto shownY = [&] { return banner->presentation().center.y - h / 2; };
    // It slides in over 0.7 s, holds 1.5 s, slides out over 0.5 s and is removed: drawn so,
    // and in the screen's tree so.
    struct Step {
        double advanceTo;
        bool onScreen;
        double y;
    };
    double t = 0;
    // The phases end at 0.7, 2.2 and 2.7 s. So 0.35 and 2.45 are halfway through a slide (top edge
    // near -h/2), 2.15 is just before the banner leaves, and 2.75 just after it is gone. The
    // tolerance of h/4 leaves room for the animation's easing. The last y is not compared, as the
    // banner is off the screen.
    for (const Step& s : {Step{0.35, true, -h / 2}, Step{0.7, true, 0}, Step{2.15, true, 0},
                          Step{2.45, true, -h / 2}, Step{2.75, false, -h}}) {
        SCOPED_TRACE(s.advanceTo);
        // The clock is advanced by a difference, not to a time: from 0.35 to 0.7 it moves 0.35 s.
        RunLoop::main().advance(s.advanceTo - t);
        t = s.advanceTo;
        EXPECT_EQ(banner->superview() != nullptr, s.onScreen);
        if (s.onScreen) {
            EXPECT_NEAR(shownY(), s.y, h / 4);
            // What the screen's tree says (tests, scripts, the accessibility tree): the banner's
            // own frame stays in view until it leaves.
            if (s.advanceTo <= 2.15) {
                // Holds at 0.35 too, where the banner is drawn half outside. Once the slide out
                // has begun the frame may have its leaving position, so later steps are not
                // checked.
                EXPECT_EQ(banner->frame().y(), 0);
            }
        }
        // What is drawn: the banner's light blue along the top edge, or the screen under it.
        auto shot = platform::ui::ViewRenderer::snapshot(*screen->view(), 1);
        ASSERT_TRUE(shot);
        // Pixels are stored blue, green, red, so the colour looked for is red 236, green 247, blue
        // 255. Even a banner half slid out covers the second row of pixels, so the colour must be
        // there at each step with the banner on screen.
        const std::uint8_t* px = shot->pixelAt(shot->pixelWidth() / 2, 2);
        EXPECT_EQ(px[2] == 236 && px[1] == 247 && px[0] == 255, s.onScreen);
    }
}

// The walk's path: the chooser presents the catalogue over itself, the list is scrolled down
// to the filter packs and a pack's card is tapped while its host cannot be found, then, offline,
// another. Each banner holds as the top banner does: in for 0.7 s, held 1.5 s, out in 0.5 s.
TEST_F(CatalogueScreenTest, OnTheChoosersScrolledShopBothFailureBannersHoldTheirFullTime) {
    using platform::foundation::RunLoop;
    RunLoop::main().useVirtualClock();
    bool online = true;
    platform::net::Reachability::setDefaultProbe([&online](const std::string&) { return online; });
    auto& connection = vrnkit::VRNInternetConnection::sharedInstance();
    // The connection object reports being offline through this presenter; here it raises the app's
    // top banner. It is shared by the whole process, hence the reset at the end.
    connection.setAlertPresenter(
        [](const std::string&, int, bool) { tintora::CustomAlertManager::showNoInternetConnectionAlert(); });
    tintora::CustomAlertManager::resetForTesting();
    // A host that no name server knows, allowed: the download fails on its name.
    platform::services::BuildSettings::shared().setValue(
        platform::services::BuildSettings::kContentHostAllowList,
        platform::foundation::Array{platform::foundation::Value(std::string("packs.invalid"))});
    // Drops what the shared centre may still hold from an earlier test.
    tintora::ShopInfoCenter::shared().reset();

    // A real window is needed here: touches are injected into it and the banners are checked in
    // what it draws.
    auto window = platform::ui::Window::create();
    window->makeKeyAndVisible();
    auto chooser = platform::ui::ViewController::create();
    auto nav = platform::ui::NavigationController::create(chooser);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    window->layoutIfNeededRecursive();
    auto screen = tintora::TNContentDownloadableShopVC::instantiate();
    ASSERT_TRUE(screen);
    chooser->presentViewController(screen, false);
    auto catalogue =
        vrnkit::VRObject::initWithInfo<tintora::SPShopInfo>(*platform::foundation::Json::parse(R"({
            "Fonts": {"order": 1, "title": "Fonts", "items": [{"content": "packs/Sans.zip", "title": "Sans"}]},
            "CreativeLayouts": {"order": 2, "title": "Layouts", "items": [{"content": "packs/Grid.zip", "title": "Grid"}]},
            "Fonts2": {"order": 3, "title": "More fonts", "items": [{"content": "packs/Serif.zip", "title": "Serif"}]},
            "Filters": {"order": 4, "title": "Filters", "items": [{"content": "packs/Autumn.zip", "title": "Autumn"},
                                                                  {"content": "packs/Noir.zip", "title": "Film Noir"}]}})")
                                                                 ->asDictionary());
    catalogue->sortSectionsByOrder();
    int pack = 0;
    for (const auto& section : catalogue->sections)
        if (section->items)
            for (std::size_t i = 0; i < section->items->size(); ++i)
                if (auto item = std::dynamic_pointer_cast<tintora::SPShopItem>(section->items->at(i)))
                    item->content = "https://packs.invalid/pack" + std::to_string(pack++) + ".zip";
    // initialSetting is not run in this test, so the list is connected to the screen by hand; a
    // tapped card is reported through this delegate.
    screen->storeCollectionView->storeCollectionViewDelegate =
        std::static_pointer_cast<tintora::StoreCollectionViewDelegate>(screen);
    screen->shop = catalogue;
    screen->storeCollectionView->setShopInfo(catalogue);
    window->layoutIfNeededRecursive();
    // Scrolled down to the filter packs (the top bar fades in).
    auto list = screen->storeCollectionView;
    // The lowest offset is the content's height less the visible height, for example 900 - 600 =
    // 300, and 0 when the content is shorter than the list.
    list->setContentOffset({0, std::max(0.0, list->contentSize().height - list->bounds().height())});
    RunLoop::main().advance(0.5);
    window->layoutIfNeededRecursive();

    auto tapTitled = [&](const std::string& title) {
        // A std::function rather than auto, since the lambda calls itself. It searches depth first
        // and returns the first visible label with that title.
        std::function<platform::ui::ViewPtr(const platform::ui::ViewPtr&)> find =
            [&](const platform::ui::ViewPtr& v) -> platform::ui::ViewPtr {
            if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(v);
                label && label->text() == title && !label->isHidden())
                return v;
            for (const auto& sub : v->subviews())
                if (auto hit = find(sub)) return hit;
            return nullptr;
        };
        auto label = find(list);
        ASSERT_TRUE(label) << title;
        // A point just inside the label's left end, at half its height, converted to window
        // coordinates (the null view), which is what injectTouch takes.
        const auto at = label->convertPointTo({4, label->bounds().height() / 2}, nullptr);
        ASSERT_TRUE(window->bounds().contains(at)) << title << " is on screen";
        window->injectTouch(1, platform::ui::TouchPhase::Began, at);
        RunLoop::main().advance(0.05);
        window->injectTouch(1, platform::ui::TouchPhase::Ended, at);
    };
    // Matched by its text, so the banner of one case cannot be taken for that of the other.
    auto bannerSaying = [&](const std::string& text) -> platform::ui::ViewPtr {
        for (auto& v : screen->view()->subviews())
            if (auto banner = std::dynamic_pointer_cast<tintora::CustomTopAlertView>(v))
                if (auto label = banner->alertLabel.lock(); label && label->text() == text) return v;
        return nullptr;
    };
    // Shown = in the screen and its light blue drawn along the top edge of the window.
    auto drawnAtTop = [&] {
        // Renders the whole window's top strip, not the screen alone, so anything lying over the
        // banner would show up as a failure.
        auto shot = window->renderImage(platform::ui::Rect{0, 0, window->bounds().width(), 4});
        const std::uint8_t* px = shot->pixelAt(shot->pixelWidth() / 2, 2);
        return px[2] == 236 && px[1] == 247 && px[0] == 255;
    };
    struct Case {
        const char* what;
        const char* card;
        const char* text;
        bool online;
    };
    // The two failures take different ways to a banner: the first comes from a download that was
    // started, the second from the connection's presenter. They run on one screen in turn, so the
    // second also shows that a banner can follow an earlier one.
    for (const Case& c : {Case{"the host is not found", "Autumn", "Download failed", true},
                          Case{"offline", "Film Noir", "No Internet Connection", false}}) {
        SCOPED_TRACE(c.what);
        online = c.online;
        tapTitled(c.card);
        platform::ui::ViewPtr banner;
        ASSERT_TRUE(runMainUntil([&] { return (banner = bannerSaying(c.text)) != nullptr; }));
        double t = 0;
        for (const auto& [at, shown] : std::vector<std::pair<double, bool>>{
                 {0.3, true}, {0.7, true}, {1.5, true}, {2.15, true}, {2.8, false}}) {
            SCOPED_TRACE(at);
            RunLoop::main().advance(at - t);
            t = at;
            // A layout pass at each step makes sure that laying out the screen again does not
            // remove or displace the banner.
            window->layoutIfNeededRecursive();
            EXPECT_EQ(banner->superview() != nullptr, shown);
            // Before 0.7 s the banner is still sliding in, so until then its place in the tree is
            // all that is checked.
            if (at >= 0.7 && shown) {
                EXPECT_TRUE(drawnAtTop());
            }
        }
    }
    connection.setAlertPresenter(nullptr);
    tintora::CustomAlertManager::resetForTesting();
    screen->dismissViewController(false);
}

} // namespace
} // namespace content_test
