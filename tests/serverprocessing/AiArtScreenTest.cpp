// The text-to-image screen against the test's service: what a generate sends, how each
// answer is shown, and the mends (the request matches the marked picker cells, a waiting
// request goes out once, save waits for a result, one error panel at a time).

#include "tests/serverprocessing/ServerFixture.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Sandbox.h"
#include "platform/photos/AccessSettings.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/Database.h"
#include "platform/ui/AlertController.h"
#include "projects/services/TintoraShareManager.h"
#include "serverprocessing/AiArtVC.h"
#include "serverprocessing/DataDownloader.h"
#include "tests/support/FileSnapshot.h"
#include "ui/CustomAlertManager.h"

namespace tintora::testing {
namespace {

using platform::ui::make;

class AiArtScreenTest : public ServerFixture {
protected:
    std::shared_ptr<AiArtVC> screen;

    void SetUp() override {
        ServerFixture::SetUp();
        harness.launch();
        AIArtAPICaller::shared().reset();
    }
    void TearDown() override {
        screen.reset();
        ServerFixture::TearDown();
    }

    void deliverNode(const std::string& json) {
        auto value = platform::foundation::Json::parse(std::string_view(json));
        ASSERT_TRUE(value);
        harness.database().setNode("AiArt", *value);
        platform::services::Database::database()->setValue("AiArt", *value, {});
        harness.settle();
    }
    void open() {
        screen = make<AiArtVC>();
        harness.window().rootViewController()->presentViewController(screen, false);
        harness.settle();
        screen->view()->layoutIfNeeded();
    }
    void generate(const std::string& prompt) {
        screen->textField->setText(prompt);
        screen->reGenerateBtnPressed();
        harness.settle();
    }
    std::string panelTitle() const {
        return screen->alertView ? screen->alertView->errorMessage->text() : "";
    }
    int panelsOnScreen() const {
        int n = 0;
        for (const auto& v : screen->view()->subviews())
            if (std::dynamic_pointer_cast<EditingAlert>(v)) ++n;
        return n;
    }
};

const char* kAiArtNode = R"({"BaseURL": "%s", "imageSize": {"a": {"width": "768", "height": "512"},
    "b": {"width": "512", "height": "512"}}, "promptStyle": {"a": {"typeName": "anime"}, "b": {"typeName": "Default"}}})";

std::string aiArtNode(const std::string& endpoint) {
    std::string node = kAiArtNode;
    node.replace(node.find("%s"), 2, endpoint);
    return node;
}

TEST_F(AiArtScreenTest, TheRequestMatchesTheMarkedCellsAndSaveWaitsForAResult) {
    deliverNode(aiArtNode(server.textToImageEndpoint()));
    open();
    EXPECT_EQ(screen->styleCV->selectedIndex, 0);
    EXPECT_FALSE(screen->hasResult());
    auto before = screen->canvasImage;
    // A photo library of the test's own, open to the app, with room: what is saved lands in
    // its album, and every file of it is compared before and after.
    struct LibraryGuard {
        explicit LibraryGuard(const std::filesystem::path& root) {
            TintoraShareManager::sharedInstance().reset();
            platform::photos::PhotoLibrary::shared().setRootPath(root);
            platform::foundation::Sandbox::setFreeSpaceOverride(std::uint64_t(1) << 34);
            platform::photos::AccessSettings::shared().setPhotoStatus(
                platform::photos::AuthorizationStatus::Authorized);
        }
        ~LibraryGuard() {
            TintoraShareManager::sharedInstance().reset();
            platform::foundation::Sandbox::setFreeSpaceOverride(std::nullopt);
            platform::photos::PhotoLibrary::shared().setRootPath({});
        }
    };
    const auto library = harness.sandbox() / "TestPhotoLibrary";
    std::filesystem::create_directories(library);
    LibraryGuard guard(library);
    const auto libraryBefore = snapshotFiles(library);
    auto albumPictures = [&] {
        std::size_t n = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(library / "Tintora", ec))
            n += e.is_regular_file();
        return n;
    };
    ASSERT_EQ(albumPictures(), 0u);
    screen->exportBtnPressed(); // nothing to save yet: the placeholder is not saved
    harness.advance(2);
    EXPECT_EQ(snapshotFiles(library), libraryBefore) << "nothing written to the photo library";
    EXPECT_EQ(albumPictures(), 0u);

    generate("a cat");
    ASSERT_EQ(server.textRequests, 1);
    auto body = server.lastTextRequestBody();
    EXPECT_EQ(server.lastTextRequestProblem(), "");
    EXPECT_EQ(body["style_preset"], "anime") << "the first style cell is marked, so it is sent";
    EXPECT_EQ(body["width"], 768);
    EXPECT_EQ(body["height"], 512);
    EXPECT_TRUE(screen->hasResult());
    ASSERT_NE(screen->canvasImage, before);
    EXPECT_EQ(screen->canvasImage->pixelWidth(), 768);
    // With a result the same button saves it: the album gets the one picture.
    screen->exportBtnPressed();
    harness.advance(2);
    EXPECT_EQ(albumPictures(), 1u);

    // Picking "Default" sends no style.
    screen->styleCV->layoutIfNeeded();
    screen->styleCV->selectItem(1);
    generate("a dog");
    EXPECT_FALSE(server.lastTextRequestBody().contains("style_preset"));
}

TEST_F(AiArtScreenTest, EachAnswerIsShownAndTryAgainLeavesOnePanel) {
    deliverNode(aiArtNode(server.textToImageEndpoint()));
    open();
    generate("please fail");
    EXPECT_EQ(panelTitle(), "Server Error!");
    EXPECT_EQ(screen->alertView->firstLabel->text(), "The server answered with an error (HTTP 500).");
    screen->alertView->tryAgainBtnPressed();
    harness.settle();
    EXPECT_EQ(panelsOnScreen(), 1) << "try again removed the panel before the new request failed";
    EXPECT_EQ(server.textRequests, 2);
    screen->alertView->dismissBtnPressed();
    EXPECT_EQ(panelsOnScreen(), 0);

    generate("something forbidden");
    auto alert = std::dynamic_pointer_cast<platform::ui::AlertController>(screen->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(panelsOnScreen(), 0);
    alert->dismissViewController(false);
    harness.settle();

    // A service that is not there: the panel names the failed connection.
    BuildSettings::shared().setValue(BuildSettings::kTextToImageHost, std::string("127.0.0.1:1"));
    DataDownloader::shared().baseURL.reset();
    generate("a cat");
    EXPECT_EQ(panelTitle(), "Server Error!");
    EXPECT_NE(screen->alertView->firstLabel->text(), "");

    // Offline: the banner, no request, no overlay.
    const int sent = server.textRequests;
    platform::net::Reachability::setDefaultProbe([](const std::string&) { return false; });
    generate("a cat");
    EXPECT_EQ(server.textRequests, sent);
    EXPECT_TRUE(CustomAlertManager::isShowing());
    platform::net::Reachability::setDefaultProbe([](const std::string&) { return true; });
}

TEST_F(AiArtScreenTest, AWaitingRequestGoesOutOnceOnTheFirstDelivery) {
    // No node yet and nothing delivered: the screen opens with empty pickers.
    DataDownloader::shared().reset();
    harness.database().setNode("AiArt", platform::foundation::Value());
    platform::services::Database::database()->setValue("AiArt", platform::foundation::Value(), {});
    harness.settle();
    DataDownloader::shared().reset();
    int answers = 0;
    AIArtAPICaller::shared().generateImage("a cat", 512, 512, std::nullopt,
                                           [&](const AIArtAPICaller::Answer&) { ++answers; });
    EXPECT_EQ(server.textRequests, 0) << "nothing is sent before the node was read";
    open();
    EXPECT_EQ(screen->styleCV->StyleArr.size(), 0u);
    EXPECT_EQ(answers, 1);
    const int sent = server.textRequests;
    EXPECT_EQ(sent, 1);
    // Later changes of the node send nothing again, and each refreshes the open screen.
    deliverNode(aiArtNode(server.textToImageEndpoint()));
    deliverNode(aiArtNode(server.textToImageEndpoint()));
    EXPECT_EQ(server.textRequests, sent);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(screen->styleCV->StyleArr.size(), 2u);
    EXPECT_EQ(screen->sizeCV->SizeArr.size(), 2u);
}

TEST_F(AiArtScreenTest, EditingThePromptAsksForTheSearchKeyAndALineBreakEndsIt) {
    deliverNode(aiArtNode(server.textToImageEndpoint()));
    open();
    screen->textField->setText("a red fox");
    ASSERT_TRUE(screen->textField->becomeFirstResponder());
    harness.settle();
    EXPECT_EQ(screen->textField->returnKeyType, platform::ui::ReturnKeyType::Search);
    EXPECT_TRUE(screen->firstTextLabel->isHidden());
    EXPECT_TRUE(screen->secondTextLabel->isHidden());
    ASSERT_NE(screen->cleanBtn, nullptr);
    // The keyboard's return key ends editing and is not typed into the prompt.
    screen->textField->insertText("\n");
    harness.settle();
    EXPECT_FALSE(screen->textField->isEditing());
    EXPECT_EQ(screen->textField->text(), "a red fox");
}

} // namespace
} // namespace tintora::testing
