/*
 * Drives the shared Application object through launch, backgrounding, URL opening and window
 * changes, and compares what comes out with exact expected lists. A recording delegate and
 * notification observers append to vectors as the calls arrive, so order and repetition are
 * checked along with presence. Other tests switch the device profile and read the result back
 * through the screen, a window and the device, or leave a touch down while the app goes to the
 * background. Results of openURL arrive through the main run loop, which the test has to run by
 * hand.
 */
#include "tests/support/platform/UiTestFixture.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

namespace uitest {
namespace {

using platform::foundation::NotificationCenter;
using platform::foundation::ObserverToken;

using ApplicationTest = UiTest;

// Puts a short word for each callback into one vector, so that the order between different
// callbacks can be compared in a single check.
struct RecordingDelegate : ApplicationDelegate {
    std::vector<std::string> calls;
    platform::foundation::Dictionary options;
    bool applicationDidFinishLaunchingWithOptions(Application&,
                                                  const platform::foundation::Dictionary& o) override {
        // A copy is kept, so the launch options can still be inspected after the callback has
        // returned.
        options = o;
        calls.push_back("launch");
        return true;
    }
    bool applicationOpenURLOptions(Application&, const std::string& url,
                                   const platform::foundation::Dictionary&) override {
        calls.push_back("open " + url);
        return true;
    }
    void applicationDidBecomeActive(Application&) override { calls.push_back("active"); }
    void applicationWillResignActive(Application&) override { calls.push_back("resign"); }
    void applicationDidEnterBackground(Application&) override { calls.push_back("background"); }
    void applicationWillEnterForeground(Application&) override { calls.push_back("foreground"); }
    void applicationWillTerminate(Application&) override { calls.push_back("terminate"); }
    void applicationDidReceiveMemoryWarning(Application&) override { calls.push_back("memory"); }
};

TEST_F(ApplicationTest, LifecycleCallsDelegateAndPostsNotifications) {
    auto& app = Application::shared();
    auto delegate = std::make_shared<RecordingDelegate>();
    app.setDelegate(delegate);
    // Declared ahead of the tokens, so it outlives them: the observers write to it by reference.
    std::vector<std::string> posted;
    std::vector<ObserverToken> tokens;
    for (const char* name :
         {Application::DidBecomeActiveNotification, Application::WillResignActiveNotification,
          Application::DidEnterBackgroundNotification, Application::WillEnterForegroundNotification,
          Application::WillTerminateNotification, Application::DidReceiveMemoryWarningNotification})
        tokens.push_back(NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [&](const auto& n) { posted.push_back(n.name); }));

    EXPECT_TRUE(app.launch({{Application::LaunchOptionsURLKey, "tintora://home"}}));
    EXPECT_EQ(delegate->options.count(Application::LaunchOptionsURLKey), 1u);
    EXPECT_EQ(app.applicationState(), ApplicationState::Active);
    // Leaving the active state takes two steps, resign and then background, and both show up in
    // the lists below.
    app.enterBackground();
    EXPECT_EQ(app.applicationState(), ApplicationState::Background);
    app.becomeActive(); // from the background: foreground first
    app.receiveMemoryWarning();
    app.terminate();
    // The delegate sees eight calls and the observers seven notifications, because nothing above
    // observes the launch itself. "active" appears twice: once from launch and once from the
    // return to the foreground.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"launch", "active", "resign", "background",
                                                         "foreground", "active", "memory", "terminate"}));
    EXPECT_EQ(posted, (std::vector<std::string>{"UIApplicationDidBecomeActiveNotification",
                                                "UIApplicationWillResignActiveNotification",
                                                "UIApplicationDidEnterBackgroundNotification",
                                                "UIApplicationWillEnterForegroundNotification",
                                                "UIApplicationDidBecomeActiveNotification",
                                                "UIApplicationDidReceiveMemoryWarningNotification",
                                                "UIApplicationWillTerminateNotification"}));
    EXPECT_TRUE(app.deliverOpenURL("tintora://edit"));
    EXPECT_EQ(delegate->calls.back(), "open tintora://edit");
}

TEST_F(ApplicationTest, OpeningURLsAgainstInstalledApps) {
    auto& app = Application::shared();
    EXPECT_FALSE(app.canOpenURL("instagram://app")) << "nothing is installed by default";
    // The scheme is registered bare, without "://", and is matched against the scheme part of a
    // full URL.
    app.registerInstalledScheme("instagram");
    EXPECT_TRUE(app.canOpenURL("instagram://app"));
    EXPECT_TRUE(app.canOpenURL("INSTAGRAM://app")) << "schemes ignore case";
    EXPECT_FALSE(app.canOpenURL("fbapi://"));
    // A web address can be opened without registering its scheme, while text that has no scheme is
    // refused.
    EXPECT_TRUE(app.canOpenURL("https://example.org/x"));
    EXPECT_FALSE(app.canOpenURL("not a url"));

    std::vector<std::string> handed;
    app.setExternalURLOpener([&](const std::string& u) {
        handed.push_back(u);
        return true;
    });
    std::vector<bool> results;
    app.openURL("https://example.org/help", {}, [&](bool ok) { results.push_back(ok); });
    app.openURL("instagram://app", {}, [&](bool ok) { results.push_back(ok); });
    app.openURL("fbapi://", {}, [&](bool ok) { results.push_back(ok); });
    // All three completions are still pending here, including the one for the URL that can't be
    // opened; runDue then delivers them in call order.
    EXPECT_TRUE(results.empty()) << "results come on the next turn";
    RunLoop::main().runDue();
    EXPECT_EQ(results, (std::vector<bool>{true, true, false}));
    // The refused URL leaves no trace in openedURLs. The installed-app URL is listed there but
    // isn't handed to the external opener, which receives the web address only.
    EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"https://example.org/help", "instagram://app"}));
    EXPECT_EQ(handed, std::vector<std::string>{"https://example.org/help"});
}

TEST_F(ApplicationTest, DeviceProfilesDriveScreenWindowAndDevice) {
    struct Case {
        DeviceProfile profile;
        // Width, height and insets are in points; scale turns them into pixels, so the notch
        // profile's 390 points make an image 1170 pixels wide.
        double width, height, scale, top, bottom;
        UserInterfaceIdiom idiom;
    };
    const Case cases[] = {
        {DeviceProfile::phone(), 375, 667, 2, 20, 0, UserInterfaceIdiom::Phone},
        {DeviceProfile::notch(), 390, 844, 3, 47, 34, UserInterfaceIdiom::Phone},
        {DeviceProfile::pad(), 820, 1180, 2, 24, 20, UserInterfaceIdiom::Pad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile.name);
        // The profile has to be current before the window is created, since the window is made
        // without a frame and its insets are compared with this profile's values.
        DeviceProfile::setCurrent(c.profile);
        EXPECT_EQ(Screen::main().bounds(), Rect(0, 0, c.width, c.height));
        EXPECT_EQ(Screen::main().scale(), c.scale);
        auto w = Window::create();
        EXPECT_EQ(w->safeAreaInsets().top, c.top);
        EXPECT_EQ(w->safeAreaInsets().bottom, c.bottom);
        EXPECT_EQ(Device::current().userInterfaceIdiom(), c.idiom);
        EXPECT_FALSE(Device::current().hardwareModel().empty());
        auto img = w->renderImage();
        EXPECT_EQ(img->pixelWidth(), int(c.width * c.scale));
    }
    EXPECT_EQ(DeviceProfile::named("notch")->model, "iPhone13,2");
    EXPECT_FALSE(DeviceProfile::named("watch"));
    // This is a copy, so changing its model leaves the current profile as it was.
    auto sim = DeviceProfile::phone();
    sim.model = "x86_64";
    EXPECT_TRUE(sim.isSimulator());
    // The shift gives 200 MiB, 209,715,200 bytes, which makes the expected figure independent of
    // the machine's disk.
    DeviceProfile::setFreeSpaceSource([] { return std::optional<std::uint64_t>(200ull << 20); });
    EXPECT_EQ(DeviceProfile::freeBytes(), 200ull << 20);
    // An empty source takes the stub out again, so the fixed figure doesn't carry over into later
    // tests.
    DeviceProfile::setFreeSpaceSource({});
    EXPECT_GT(DeviceProfile::freeBytes(), 0u);
}

TEST_F(ApplicationTest, KeyWindowAndBackgroundCancelsTouches) {
    auto w = Window::create(Rect(0, 0, 100, 100));
    auto v = make<RecordingView>(Rect(0, 0, 100, 100));
    w->addSubview(v);
    w->makeKeyAndVisible();
    EXPECT_EQ(Application::shared().keyWindow(), w.get());
    EXPECT_TRUE(w->isKeyWindow());
    Application::shared().launch();
    // The touch is never ended by the test, so the "cancelled" below can only come from entering
    // the background.
    w->injectTouch(1, TouchPhase::Began, {10, 10});
    Application::shared().enterBackground();
    EXPECT_EQ(v->calls, (std::vector<std::string>{"began", "cancelled"}));
    EXPECT_TRUE(w->activeTouches().empty());
    // This drops the test's own reference. The key window then reads as null, which shows that the
    // application doesn't keep the window alive.
    w.reset();
    EXPECT_EQ(Application::shared().keyWindow(), nullptr);
}

} // namespace
} // namespace uitest
