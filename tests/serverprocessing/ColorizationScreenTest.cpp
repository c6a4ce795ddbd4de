// The colourisation result screen when things go wrong, as the user meets it: offline, the
// alert's Try Again, another photo whose colourisation fails and is cancelled (the previous
// pair comes back), and Save with no result to save.

#include "tests/serverprocessing/ServerFixture.h"

#include "platform/foundation/Sandbox.h"
#include "platform/net/Reachability.h"
#include "platform/photos/AccessSettings.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/AlertController.h"
#include "projects/services/TintoraShareManager.h"
#include "routing/PickerMedia.h"
#include "serverprocessing/ColorizationVC.h"

#include <filesystem>

namespace tintora::testing {
namespace {

using platform::ui::AlertController;
using test_support::ProcessingServer;

class ColorizationScreenTest : public ServerFixture {
protected:
    std::shared_ptr<ColorizationVC> screen;
    std::filesystem::path library;

    void SetUp() override {
        ServerFixture::SetUp();
        harness.launch();
        // A photo library of the test's own, open to the app, with room.
        library = harness.sandbox() / "TestPhotoLibrary";
        std::filesystem::create_directories(library);
        TintoraShareManager::sharedInstance().reset();
        platform::photos::PhotoLibrary::shared().setRootPath(library);
        platform::foundation::Sandbox::setFreeSpaceOverride(std::uint64_t(1) << 34);
        platform::photos::AccessSettings::shared().setPhotoStatus(
            platform::photos::AuthorizationStatus::Authorized);
    }
    void TearDown() override {
        online(true);
        if (screen && screen->presentingViewController()) screen->dismissViewController(false);
        screen.reset();
        harness.settle();
        TintoraShareManager::sharedInstance().reset();
        platform::foundation::Sandbox::setFreeSpaceOverride(std::nullopt);
        platform::photos::PhotoLibrary::shared().setRootPath({});
        ServerFixture::TearDown();
    }
    static void online(bool on) {
        platform::net::Reachability::setDefaultProbe([on](const std::string&) { return on; });
    }
    // The screen with `model`, presented; a model without output starts its colourisation.
    void open(const ImageRequestModelPtr& model) {
        screen = platform::ui::make<ColorizationVC>();
        screen->imageRequestModel = model;
        harness.window().rootViewController()->presentViewController(screen, false);
        harness.settle();
        screen->view()->layoutIfNeeded();
    }
    std::shared_ptr<AlertController> alert() const {
        return std::dynamic_pointer_cast<AlertController>(screen->presentedViewController());
    }
    void choose(const std::string& title) {
        auto a = alert();
        ASSERT_TRUE(a);
        for (const auto& action : a->actions())
            if (action->title() == title) {
                a->chooseAction(action);
                harness.settle();
                harness.advance(1);
                harness.settle();
                return;
            }
        FAIL() << "no action " << title;
    }
    std::size_t albumPictures() const {
        std::size_t n = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(library / "Tintora", ec))
            n += e.is_regular_file();
        return n;
    }
};

TEST_F(ColorizationScreenTest, OfflineShowsTheAlertAndTryAgainRunsOnceTheConnectionIsBack) {
    auto model = ImageRequestModel::create(gradientPhoto(120, 80));
    model->outputImage = gradientPhoto(120, 80);
    open(model);
    // Another photo picked while offline: the alert, nothing sent.
    online(false);
    screen->didFinishPickingWithMedia({PickerMedia::initWithImage(gradientPhoto(90, 60))});
    harness.settle();
    auto first = alert();
    ASSERT_TRUE(first) << "offline: the alert";
    EXPECT_EQ(first->title(), "Network Error!");
    EXPECT_EQ(first->message(), "Check your internet connection and try again later.");
    EXPECT_EQ(server.uploads, 0);

    // Save while the new photo has no answer saves nothing.
    screen->exportBtnPressed();
    harness.advance(2);
    EXPECT_EQ(albumPictures(), 0u);

    // Still offline: Try Again says so again and sends nothing.
    choose("Try Again");
    ASSERT_TRUE(alert());
    EXPECT_NE(alert(), first);
    EXPECT_EQ(server.uploads, 0);

    // Back online: Try Again colourises the new photo.
    online(true);
    choose("Try Again");
    EXPECT_EQ(server.uploads, 1);
    EXPECT_FALSE(alert());
    ASSERT_TRUE(model->outputImage) << "the answer is shown";
    EXPECT_EQ(model->outputImage->pixelWidth(), 90);
    screen->exportBtnPressed();
    harness.advance(2);
    EXPECT_EQ(albumPictures(), 1u) << "with a result Save keeps it";
}

TEST_F(ColorizationScreenTest, AnotherPhotoThatFailsAndIsCancelledGivesThePreviousPairBack) {
    auto photo = gradientPhoto(120, 80);
    auto answer = gradientPhoto(120, 80);
    auto model = ImageRequestModel::create(photo);
    model->outputImage = answer;
    open(model); // a result already: nothing is sent
    EXPECT_EQ(server.uploads, 0);
    EXPECT_FALSE(alert());

    server.uploadMode = ProcessingServer::Upload::Error500;
    screen->didFinishPickingWithMedia({PickerMedia::initWithImage(gradientPhoto(90, 60))});
    harness.settle();
    EXPECT_EQ(server.uploads, 1);
    ASSERT_TRUE(alert()) << "the failure is told";
    EXPECT_EQ(alert()->message(), "The server answered with an error (HTTP 500).");
    EXPECT_EQ(model->outputImage, nullptr) << "while the new photo waits, it has no answer";
    choose("Cancel");
    EXPECT_EQ(model->inputImage, photo) << "the previous photo is back";
    EXPECT_EQ(model->outputImage, answer) << "with its answer";
    EXPECT_NE(model->bwInputImage, nullptr);
    // And it is what Save keeps.
    screen->exportBtnPressed();
    harness.advance(2);
    EXPECT_EQ(albumPictures(), 1u);
}

} // namespace
} // namespace tintora::testing
