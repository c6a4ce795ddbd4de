// The overlay strip against a local HTTPS content server: 31 cells, remote rows loading and
// remembering that they did, failures keeping the placeholder without a spinner, reuse
// cancelling, and a base location that is not https requesting nothing.

#include "effects/editors/OverlayCollectionView.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/Reachability.h"
#include "platform/net/WebImageManager.h"
#include "tests/support/PackServer.h"
#include "tests/support/platform/RealTimeBound.h"
#include "tests/support/platform/TempDir.h"
#include "tests/support/platform/UiTestFixture.h"
#include "vrnkit/VRNInternetConnection.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace striptest {

namespace fs = std::filesystem;
using tintora::OverlayCollectionView;
using tintora::OverlayCollectionViewCell;

class RecordingStripDelegate : public tintora::OverlayCollectionViewDelegate {
public:
    void didSelectOverlay(int row, const platform::graphics::ImagePtr& image) override {
        rows.push_back(row);
        images.push_back(image);
    }
    std::vector<int> rows;
    std::vector<platform::graphics::ImagePtr> images;
};

class OverlayStripTest : public uitest::WidgetTest {
protected:
    void SetUp() override {
        uitest::WidgetTest::SetUp();
        platform::foundation::Sandbox::setRoot(m_sandbox.path() / "sandbox");
        platform::foundation::UserDefaults::resetStandard();
        auto& images = platform::net::WebImageManager::shared();
        images.resetForTesting();
        images.clearDisk();
        images.setTrustedCertificateAuthorityFile(test_support::PackServer::caFile());
        vrnkit::VRNInternetConnection::sharedInstance().reset();
        served = m_sandbox.path() / "served" / "overlayImages";
        fs::create_directories(served);
        for (int row : {2, 3, 7, 30}) {
            auto img = platform::graphics::Image::create(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 200));
            auto bytes = platform::graphics::ImageCodec::jpegData(img, 0.9);
            std::ofstream(served / ("image_" + std::to_string(row) + ".jpg"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        std::ofstream(served / "image_4.jpg") << "not a picture at all";
        server = std::make_unique<test_support::PackServer>(m_sandbox.path() / "served");
    }
    void TearDown() override {
        strip.reset();
        server.reset();
        platform::net::WebImageManager::shared().resetForTesting();
        uitest::WidgetTest::TearDown();
    }

    void showStrip(std::string base) {
        strip = OverlayCollectionView::create(platform::graphics::Rect(0, 100, 2500, 76));
        strip->mainBaseProvider = [base] { return base; };
        strip->lastSelectedCell = platform::ui::IndexPath(0, 1);
        strip->overlayCollectionViewDelegate = delegate;
        window->addSubview(strip);
        strip->reloadData();
        window->layoutIfNeededRecursive();
    }
    std::shared_ptr<OverlayCollectionViewCell> cell(int row) {
        return std::dynamic_pointer_cast<OverlayCollectionViewCell>(
            strip->cellForItemAtIndexPath(platform::ui::IndexPath(0, row)));
    }
    static bool runMainUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + platform_test::realTimeBound(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (platform::foundation::RunLoop::main().runDue() == 0) std::this_thread::yield();
        }
        return true;
    }
    std::size_t requestsFor(int row) {
        std::size_t n = 0;
        for (const auto& r : server->log())
            if (r.path.find("image_" + std::to_string(row) + ".jpg") != std::string::npos) ++n;
        return n;
    }

    platform_test::TempDir m_sandbox{"tintora-strip"};
    fs::path served;
    std::unique_ptr<test_support::PackServer> server;
    std::shared_ptr<OverlayCollectionView> strip;
    std::shared_ptr<RecordingStripDelegate> delegate = std::make_shared<RecordingStripDelegate>();
};

TEST_F(OverlayStripTest, RemoteRowsLoadAndRememberThatTheyDid) {
    showStrip(server->baseURL());
    EXPECT_EQ(strip->collectionViewNumberOfItemsInSection(strip.get(), 0), 31);
    EXPECT_EQ(strip->overlayURLForRow(7), server->baseURL() + "overlayImages/image_7.jpg");
    EXPECT_EQ(strip->overlayURLForRow(1), "");
    EXPECT_EQ(strip->overlayURLForRow(31), "");
    ASSERT_TRUE(cell(7));
    EXPECT_TRUE(cell(7)->isSpinning());
    EXPECT_TRUE(cell(0)->thumb->image() == strip->pickerThumb);
    EXPECT_TRUE(cell(1)->thumbImage); // the packaged overlay
    ASSERT_TRUE(runMainUntil([&] { return cell(7)->thumbImage && cell(30)->thumbImage; }));
    EXPECT_FALSE(cell(7)->isSpinning());
    EXPECT_TRUE(platform::foundation::UserDefaults::standard().boolForKey(strip->overlayURLForRow(7)));

    // A tap hands the picture over and moves the border.
    strip->didSelectRow(7);
    ASSERT_EQ(delegate->rows, (std::vector<int>{7}));
    EXPECT_EQ(delegate->images[0], cell(7)->thumbImage);
    EXPECT_EQ(cell(7)->borderWidth(), 2);
    EXPECT_EQ(cell(1)->borderWidth(), 0);
    strip->didSelectRow(7); // the selected overlay again: nothing
    strip->didSelectRow(0); // the add-photo cell: always
    strip->didSelectRow(0);
    EXPECT_EQ(delegate->rows, (std::vector<int>{7, 0, 0}));

    // A new process: the flag is still there, so no spinner while the cache answers.
    strip->removeFromSuperview();
    platform::foundation::UserDefaults::resetStandard();
    platform::net::WebImageManager::shared().resetForTesting();
    showStrip(server->baseURL());
    EXPECT_FALSE(cell(7)->isSpinning());
    EXPECT_TRUE(cell(5)->isSpinning()); // never loaded
}

// Loaded ahead (as the double-exposure tool is tapped): the rows a strip of that width shows
// are in the image cache before any strip exists, and nothing else is requested or remembered.
TEST_F(OverlayStripTest, LoadingAheadFillsTheCacheWithTheRowsShownFirst) {
    const double width = OverlayCollectionView::kSectionInset +
                         3 * (OverlayCollectionView::kItemSide + OverlayCollectionView::kItemSpacing) + 1;
    OverlayCollectionView::loadFirstRemotePictures(width, server->baseURL());
    auto& images = platform::net::WebImageManager::shared();
    const std::string base = server->baseURL() + "overlayImages/image_";
    ASSERT_TRUE(runMainUntil([&] { return images.imageFromMemoryCache(base + "2.jpg") != nullptr; }));
    EXPECT_FALSE(platform::foundation::UserDefaults::standard().boolForKey(base + "2.jpg"));
    platform::foundation::dispatch::settle();
    EXPECT_EQ(requestsFor(2), 1u);
    EXPECT_EQ(requestsFor(3), 1u); // its left edge is inside the strip
    EXPECT_EQ(requestsFor(4), 0u);

    // The strip's cell then answers from the cache without a second request.
    showStrip(server->baseURL());
    ASSERT_TRUE(runMainUntil([&] { return cell(2)->thumbImage != nullptr; }));
    EXPECT_EQ(requestsFor(2), 1u);
}

TEST_F(OverlayStripTest, FailedLoadsKeepThePlaceholderAndStopTheSpinner) {
    showStrip(server->baseURL());
    // 404 (row 5) and garbage (row 4).
    ASSERT_TRUE(runMainUntil([&] {
        return requestsFor(4) > 0 && requestsFor(5) > 0 && !cell(4)->isSpinning() && !cell(5)->isSpinning();
    }));
    for (int row : {4, 5}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(cell(row)->thumbImage);
        EXPECT_EQ(cell(row)->thumb->image(), cell(row)->placeHolderImage);
        EXPECT_FALSE(platform::foundation::UserDefaults::standard().boolForKey(strip->overlayURLForRow(row)));
    }
    // A tap on a row that has not loaded: ignored online, the no-connection alert offline
    // (the machine's reachability says which).
    auto& connection = vrnkit::VRNInternetConnection::sharedInstance();
    std::vector<std::string> shown;
    connection.setAlertPresenter(
        [&shown](const std::string& message, int, bool) { shown.push_back(message); });
    bool online = true;
    platform::net::Reachability::setDefaultProbe([&online](const std::string&) { return online; });
    strip->didSelectRow(5);
    EXPECT_EQ(connection.alertCount(), 0);
    online = false;
    strip->didSelectRow(5);
    EXPECT_EQ(connection.alertCount(), 1);
    // The app's one no-connection alert, with its text.
    EXPECT_EQ(shown, std::vector<std::string>{vrnkit::VRNInternetConnection::kNoInternetMessage});
    connection.setAlertPresenter({});
    EXPECT_TRUE(delegate->rows.empty());
    platform::net::Reachability::setDefaultProbe({});
}

TEST_F(OverlayStripTest, ABaseThatIsNotHttpsRequestsNothing) {
    const std::string https = server->baseURL();
    const std::string http = "http" + https.substr(5);
    for (const std::string& base :
         {http, std::string("not a url/"), std::string("https:///nohost/"), std::string()}) {
        SCOPED_TRACE(base);
        showStrip(base);
        runMainUntil([] { return true; });
        platform::foundation::dispatch::settle();
        EXPECT_FALSE(cell(7)->isSpinning());
        EXPECT_FALSE(cell(7)->thumbImage);
        EXPECT_EQ(cell(7)->thumb->image(), cell(7)->placeHolderImage);
        strip->removeFromSuperview();
    }
    EXPECT_TRUE(server->log().empty());
}

TEST_F(OverlayStripTest, AReusedCellCancelsItsLoad) {
    server->holdAfter(0);
    showStrip(server->baseURL());
    auto c = cell(7);
    ASSERT_TRUE(runMainUntil([&] { return requestsFor(7) > 0; }));
    c->prepareForReuse();
    EXPECT_FALSE(c->isSpinning());
    server->release();
    platform::foundation::dispatch::settle();
    runMainUntil([] { return true; });
    EXPECT_FALSE(c->thumbImage);
    EXPECT_TRUE(c->url().empty());
}

} // namespace striptest
