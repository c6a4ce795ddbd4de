/*
 * Exercises handing pictures to other apps, the composer and the share sheet, then checks what
 * reached the platform's shared objects. A test first prepares those objects (registered URL
 * schemes, account answers, connection probe), starts a share from the fixture's screen, then
 * advances the harness so that delayed work can run. Results are read back from the pasteboard,
 * the opened URLs, the compositions, the alert on screen and the PHOTO_SHARED events. As the
 * shared objects outlive a single share, the table-driven tests rebuild the fixture between cases.
 */
#include "SaveFixture.h"

#include "projects/services/ShareImageFile.h"
#include "projects/services/ShareOperations.h"
#include "routing/RoutingKeys.h"

#include "platform/net/Reachability.h"
#include "vrnkit/VRNInternetConnection.h"

#include "platform/foundation/Sandbox.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/SocialKit.h"
#include "platform/ui/Application.h"

namespace tintora::testing {
namespace {

using platform::services::Pasteboard;
using platform::services::ShareSheet;
using platform::services::SocialKit;
using platform::ui::Application;

class ShareOperationsTest : public SaveFixture {
public:
    void SetUp() override {
        SaveFixture::SetUp();
        // Known text placed before each test, so a share that must leave the pasteboard alone can
        // be told from one that overwrote it.
        Pasteboard::general().setString("the user's own text");
    }
    // A pasteboard without a string reads as "<empty>", so a failed comparison prints something
    // readable.
    static std::string pasteboard() { return Pasteboard::general().string().value_or("<empty>"); }
    std::shared_ptr<ShareImageFile> pngFile() { return ShareImageFile::create(image(6, 6)); }
};

TEST_F(ShareOperationsTest, AMissingAppEndsInAFailedAlertThatClosesItselfAndLeavesThePasteboard) {
    struct Case {
        const char* name;
        std::function<void(ShareOperationsTest&)> share;
        const char* message;
        // Expected number of actions on the alert: none when the app is missing, one when the
        // log-in is refused.
        std::size_t buttons;
    };
    const Case cases[] = {
        {"instagram",
         [](ShareOperationsTest& t) { ShareOperations::shared().instagramShare(t.pngFile(), t.screen); },
         "Instagram is not installed.", 0},
        {"twitter",
         [](ShareOperationsTest& t) { ShareOperations::shared().twitter(1, image(4, 4), t.screen); },
         "Twitter is not installed.", 0},
        {"twitter log-in refused",
         [](ShareOperationsTest& t) {
             // Registering the scheme takes this case past the "not installed" answer. No account
             // answer is set here, so it relies on the state after set-up offering no usable
             // account.
             Application::shared().registerInstalledScheme("twitter");
             ShareOperations::shared().twitter(1, image(4, 4), t.screen);
         },
         "No Twitter Accounts Available", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp once, so each case tears down first and then
        // sets up again. The last SetUp is matched by the framework's own TearDown, and a scheme
        // registered in one case does not carry over to the next.
        TearDown();
        SetUp();
        c.share(*this);
        // Half a second is long enough for the alert to appear and short enough that it has not
        // closed itself.
        harness->advance(0.5);
        auto alert = alertOnScreen();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "Failed");
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_EQ(alert->actions().size(), c.buttons);
        EXPECT_EQ(pasteboard(), "the user's own text");
        // By 2.5 seconds in all the alert must be gone without a tap, which matters most for the
        // alerts that have no button.
        harness->advance(2);
        EXPECT_EQ(alertOnScreen(), nullptr);
        EXPECT_TRUE(events("PHOTO_SHARED").empty());
    }
}

TEST_F(ShareOperationsTest, TheDelayedCloseNeverClosesAScreenShownSinceTheAlert) {
    // Passing true goes with an alert that has an action to tap; the missing-app alerts above have
    // none, and index 0 would not exist.
    ShareOperations::shared().showAlertForShareOption("Instagram is not installed.", true, screen);
    harness->advance(0.5);
    auto alert = alertOnScreen();
    ASSERT_NE(alert, nullptr);
    alert->chooseAction(alert->actions()[0]); // the user taps "Ok"
    harness->advance(0.5);
    auto other = platform::ui::make<platform::ui::ViewController>();
    screen->presentViewController(other, false);
    // The clock now stands at 3 seconds since the alert was requested, past the 2.5 by which an
    // untouched alert has closed. A delayed close aimed at whatever is on top would have removed
    // `other`.
    harness->advance(2);
    EXPECT_EQ(topPresented(nav), other);
}

TEST_F(ShareOperationsTest, ThePhotoSharingAppGetsTheFileAndTheTextAndTheFileGoesAfterwards) {
    Application::shared().registerInstalledScheme("instagram");
    auto file = pngFile();
    ASSERT_NE(file, nullptr);
    // Copied while the file object is still held, because the path is needed after the reference
    // is dropped.
    std::filesystem::path path = file->path();
    ShareOperations::shared().instagramShare(file, screen);
    // Dropping the test's own reference leaves only the share to keep the file alive, so the check
    // for its removal below is meaningful.
    file.reset();
    // Checked before the clock moves: the text has to be on the pasteboard by the time the call
    // returns.
    EXPECT_EQ(pasteboard(), ShareOperations::kInstagramPasteboardText);
    harness->advance(1);
    auto& opened = Application::shared().openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so a result of 0 means the
    // URL begins with this scheme.
    EXPECT_EQ(opened[0].rfind("instagram://", 0), 0u);
    auto shared = events("PHOTO_SHARED");
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(attribute(shared[0], "NETWORK"), "INSTAGRAM");
    EXPECT_FALSE(std::filesystem::exists(path)); // no user image left behind
    EXPECT_EQ(alertOnScreen(), nullptr);
}

// A post composed right after a log-in counts as a share when the composer closes, posted or
// not; one composed for a user who was logged in already is not counted. Without an active
// project the share reports the selective-colour kind.
TEST_F(ShareOperationsTest, TwitterComposesForAnAccountAndTagsOnlyAfterAFreshLogIn) {
    struct Case {
        const char* name;
        bool loggedIn;
        bool logInSucceeds;
        std::size_t events;
    };
    // The logged-in case also has log-in set to fail, so a composition there proves that no log-in
    // was needed.
    for (const Case c : {Case{"logged in", true, false, 0}, Case{"fresh log-in", false, true, 1}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Application::shared().registerInstalledScheme("twitter");
        SocialKit::sharedInstance().setCanCompose(c.loggedIn);
        SocialKit::sharedInstance().setLogInAnswer(c.logInSucceeds);
        ShareOperations::shared().twitter(1, image(4, 4), screen);
        harness->advance(1);
        auto posts = SocialKit::sharedInstance().compositions();
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].text, ShareOperations::kTwitterPasteboardText);
        EXPECT_FALSE(posts[0].imageData.empty());
        EXPECT_EQ(pasteboard(), ShareOperations::kTwitterPasteboardText);
        auto shared = events("PHOTO_SHARED");
        ASSERT_EQ(shared.size(), c.events);
        // The logged-in case expects no event, so there is no element 0 to inspect.
        if (shared.empty()) continue;
        EXPECT_EQ(attribute(shared[0], "NETWORK"), "TWITTER");
        EXPECT_EQ(attribute(shared[0], RoutingKey::kType), "TINTORA");
    }
}

TEST_F(ShareOperationsTest, WithoutAConnectionNothingIsHandedOffOrPasted) {
    platform::net::Reachability::setDefaultProbe([](const std::string&) { return false; });
    // The app and the account are both made ready, leaving the connection as the one thing that
    // can stop the two shares.
    Application::shared().registerInstalledScheme("instagram");
    SocialKit::sharedInstance().setCanCompose(true);
    // The counter belongs to a shared instance and may not start at zero, so the test compares the
    // increase: one alert for each of the two shares.
    int alertsBefore = vrnkit::VRNInternetConnection::sharedInstance().alertCount();
    std::vector<std::string> messages;
    vrnkit::VRNInternetConnection::sharedInstance().setAlertPresenter(
        [&messages](const std::string& message, int, bool) { messages.push_back(message); });
    ShareOperations::shared().instagramShare(pngFile(), screen);
    ShareOperations::shared().twitter(1, image(4, 4), screen);
    harness->advance(1);
    // The presenter holds a reference to the local `messages`, so it must be removed before this
    // function returns.
    vrnkit::VRNInternetConnection::sharedInstance().setAlertPresenter(nullptr);
    EXPECT_EQ(vrnkit::VRNInternetConnection::sharedInstance().alertCount(), alertsBefore + 2);
    // The framework's own no-connection alert, word for word.
    EXPECT_EQ(messages, (std::vector<std::string>(2, "No Internet Connection!")));
    EXPECT_EQ(pasteboard(), "the user's own text");
    EXPECT_TRUE(Application::shared().openedURLs().empty());
    EXPECT_TRUE(SocialKit::sharedInstance().compositions().empty());
}

TEST_F(ShareOperationsTest, TheShareSheetSavesAFileOrCopiesTheImage) {
    auto folder = harness->sandbox() / "Chosen";
    ShareSheet::setFilesFolder(folder);
    auto picture = image(5, 3);

    auto sheet = ShareSheet::create({picture});
    std::string done;
    // Records both the activity name and the outcome; `done` stays empty until the handler runs.
    sheet->completionWithItemsHandler = [&](const std::string& activity, bool completed) {
        done = activity + (completed ? " ok" : " failed");
    };
    screen->presentViewController(sheet, false);
    harness->advance(1);
    // Comparing whole vectors fixes the order as well as the contents, and shows that the social
    // activity is not offered.
    EXPECT_EQ(sheet->availableActivities(),
              (std::vector<std::string>{ShareSheet::kActivitySaveToFiles, ShareSheet::kActivityCopy}));
    ASSERT_NE(sheet->view()->viewWithIdentifier(ShareSheet::kActivitySaveToFiles), nullptr);
    EXPECT_TRUE(sheet->performActivity(ShareSheet::kActivitySaveToFiles));
    harness->advance(1);
    EXPECT_EQ(done, "Save to Files ok");
    // The sheet leaves the screen by itself once the activity has finished; the test never
    // dismisses it.
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    ASSERT_EQ(sheet->savedFile().parent_path(), folder);
    auto saved = platform::graphics::ImageCodec::decodeFile(sheet->savedFile().string());
    ASSERT_TRUE(saved);
    // Decoding the file proves that a real image was written; the picture is 5 by 3, so swapped
    // sides would give 3 here.
    EXPECT_EQ(saved.image->pixelWidth(), 5);

    // The first sheet has finished and closed, so copying is tried on a new one.
    auto copy = ShareSheet::create({picture});
    screen->presentViewController(copy, false);
    harness->advance(1);
    EXPECT_TRUE(copy->performActivity(ShareSheet::kActivityCopy));
    harness->advance(1);
    EXPECT_TRUE(Pasteboard::general().hasImages());
    // An activity that is not offered does nothing.
    EXPECT_FALSE(ShareSheet::create({picture})->performActivity(ShareSheet::kActivitySocial));
}

} // namespace
} // namespace tintora::testing
