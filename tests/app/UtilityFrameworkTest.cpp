/*
 * Checks the vrnkit helpers from the outside, each test on an AppHarness of its own. Three tests
 * launch the app first; the connection monitor is tested without a launch. Fakes are installed
 * through static setters, so they are not tied to a harness, and the probe and the mail switch are
 * undone by hand at the end of their tests. Results come back through callbacks into local
 * variables, and the harness clock is advanced where a screen has to appear or a sent mail has to
 * be reported.
 */
#include "platform/net/Reachability.h"
#include "platform/services/MailComposer.h"
#include "platform/services/screens/MailComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/AppHarness.h"
#include "vrnkit/CDDebugLog.h"
#include "vrnkit/ContactUs.h"
#include "vrnkit/MoreApps.h"
#include "vrnkit/VRNInternetConnection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace tintora {
namespace {

using testing::AppHarness;

TEST(UtilityFramework, StartUpSwitchesTheDebugLogOffAndTellsTheMonitorAboutTheNotch) {
    // Turned on first, so the false below can only come from the launch and not from a default.
    vrnkit::CDDebugLog::setDebugModeOn(true);
    AppHarness h(platform::ui::DeviceProfile::notch());
    h.launch();
    EXPECT_FALSE(vrnkit::CDDebugLog::isDebugModeOn());
    EXPECT_TRUE(vrnkit::VRNInternetConnection::sharedInstance().hasNotchDevice());
}

TEST(UtilityFramework, ConnectionMonitorFollowsReachabilityAndAlertsThroughThePresenter) {
    AppHarness h;
    auto& monitor = vrnkit::VRNInternetConnection::sharedInstance();
    // The machine's reachability, faked where the platform probes it; the monitor asks at
    // every question, so a change shows at once.
    bool online = true;
    int probes = 0;
    platform::net::Reachability::setDefaultProbe([&](const std::string& host) {
        ++probes;
        // True only for an empty host: a monitor that asked about a named host would already fail
        // the first expectation.
        return online && host.empty();
    });
    EXPECT_TRUE(monitor.isInternetConnected());
    online = false;
    EXPECT_FALSE(monitor.isInternetConnected());
    online = true;
    EXPECT_TRUE(monitor.isInternetConnected());
    // Three questions, three probes: an answer remembered from an earlier question would leave the
    // count lower.
    EXPECT_EQ(probes, 3);
    // The probe holds references to online and probes, so it has to be replaced before they go out
    // of scope.
    platform::net::Reachability::setDefaultProbe({});
    std::string shown;
    monitor.setAlertPresenter([&](const std::string& message, int, bool) { shown = message; });
    monitor.showAlertMessage("No Internet Connection!", 0);
    EXPECT_EQ(shown, "No Internet Connection!");
    EXPECT_EQ(monitor.alertCount(), 1);
}

TEST(UtilityFramework, ContactUsSendsTheMailWithItsAttachmentOnlyWhenTheUserSends) {
    AppHarness h;
    h.launch();
    vrnkit::ContactUsContent content;
    content.setStrRecipients({"support@example.com"});
    content.setStrSubject("Feedback");
    content.setStrMessageBody("<p>Hello</p>");
    content.setDataAttachment(platform::foundation::Data{0xFF, 0xD8, 0xFF});
    content.setMimeType(vrnkit::ContactUsMimeTypeJPEG);
    content.setFileName("spec.jpg");

    platform::services::MailComposer::setCanSendMail(true);
    vrnkit::ContactUs mail(content);
    ASSERT_TRUE(mail.isComponentEnabled());
    auto nav = std::dynamic_pointer_cast<platform::ui::NavigationController>(h.window().rootViewController());
    // Three states: empty while no answer has come, then true or false.
    std::optional<bool> sent;
    // Without a screen to show the composer on, nothing is sent.
    mail.presentOn(nullptr, [&](bool ok) { sent = ok; });
    // An empty optional does not equal false, so this also proves that the callback ran, and
    // without the clock being advanced.
    EXPECT_EQ(sent, false);
    sent.reset();
    mail.presentOn(nav->topViewController().get(), [&](bool ok) { sent = ok; });
    h.advance(1);
    // An assertion that ends the test, because the composer is dereferenced below.
    ASSERT_NE(mail.composer(), nullptr);
    // Showing the composer neither reports a result nor writes a message; both wait for send().
    EXPECT_FALSE(sent.has_value());
    EXPECT_TRUE(platform::services::MailComposer::composedMessages().empty());
    mail.composer()->send();
    h.advance(1);
    EXPECT_EQ(sent, true);
    auto messages = platform::services::MailComposer::composedMessages();
    ASSERT_EQ(messages.size(), 1u);
    // Each entry is the path of a written message; the attachment is looked for by name and type,
    // not by its bytes.
    std::ifstream in(messages[0]);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("spec.jpg"), std::string::npos);
    EXPECT_NE(text.str().find("image/jpeg"), std::string::npos);

    platform::services::MailComposer::setCanSendMail(false);
    // The same ContactUs object changes its answer, so the mail switch is read at each question
    // and not kept from construction.
    EXPECT_FALSE(mail.isComponentEnabled());
    mail.presentOn(nav->topViewController().get(), [&](bool ok) { sent = ok; });
    // sent still held true from the mail above, so false here means the callback ran again.
    EXPECT_EQ(sent, false);
    platform::services::MailComposer::reset();
}

TEST(UtilityFramework, MoreAppsPresentsTheFallbackScreenLoadedWithTheLookupPath) {
    AppHarness h;
    h.launch();
    std::string loadedPath;
    auto screen = platform::ui::ViewController::create();
    // The factory hands out the one screen made above, which lets the test inspect it after it was
    // presented.
    vrnkit::MoreApps moreApps("MoreApps", [screen] { return screen; });
    // A name and a screen factory are not enough; the component counts as enabled once the artist
    // ID and the loader are set as well.
    EXPECT_FALSE(moreApps.isComponentEnabled());
    moreApps.setArtistID("lookup?id=42");
    moreApps.setLoadAppsWithPathAndCompletionBlock(
        [&](platform::ui::ViewController&, const std::string& path, auto done) {
            loadedPath = path;
            done(true, "");
        });
    ASSERT_TRUE(moreApps.isComponentEnabled());
    auto nav = std::dynamic_pointer_cast<platform::ui::NavigationController>(h.window().rootViewController());
    bool shown = false;
    moreApps.presentOn(nav->topViewController().get(), [&](bool ok) { shown = ok; });
    h.advance(1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(loadedPath, "lookup?id=42");
    EXPECT_NE(screen->presentingViewController(), nullptr);
    EXPECT_TRUE(screen->isViewLoaded());
}

} // namespace
} // namespace tintora
