/*
 * Drives an app in a headless host through text scripts and checks what reaches the app, the
 * clock, the view tree and the image files. The fixture launches a fresh app for each test, then
 * hands scripts to a driver bound to that host. A script's outcome comes back as a status and a
 * message, while its effects are read from the shared record, the delegate's screen or files under
 * dir. Unless a test turns pacing on, time is virtual, so script waits and label timeouts move the
 * main loop's clock.
 */
#include "HostFixture.h"

#include "platform/foundation/Dispatch.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/UiDriver.h"
#include "platform/ui/Storyboard.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <future>

namespace hosttest {

using platform::foundation::RunLoop;
using platform::host::ExitExpectationFailed;
using platform::host::ExitOk;
using platform::host::ExitScriptError;
using platform::host::HeadlessHost;
using platform::host::UiDriver;

class UiDriverTest : public HostTest {
protected:
    // The order matters: the driver is built from the host, and the host launches the delegate.
    // Launching with a URL means record.calls and record.openedURLs already hold entries when a
    // test body starts, so a test that compares whole lists has to clear them or count them in.
    void SetUp() override {
        HostTest::SetUp();
        host = std::make_unique<HeadlessHost>(DeviceProfile::phone());
        delegate = makeDelegate();
        host->launch(delegate, "tintora://start");
        host->settle();
        driver = std::make_unique<UiDriver>(*host);
    }
    // Takes things down in reverse, with the driver before the host it was built from, and the
    // base fixture last.
    void TearDown() override {
        driver.reset();
        host.reset();
        delegate.reset();
        HostTest::TearDown();
    }
    UiDriver::Result run(const std::string& script) { return driver->runScript(script); }

    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<FixtureDelegate> delegate;
    std::unique_ptr<UiDriver> driver;
};

// Runs no script: it checks the state SetUp leaves behind. The URL is both part of the launch and
// delivered again through openURL, once the app is active.
TEST_F(UiDriverTest, LaunchGivesTheWindowAndTheURLInOrder) {
    EXPECT_EQ(record.calls, (std::vector<std::string>{"didFinishLaunching", "didBecomeActive", "openURL"}));
    EXPECT_EQ(record.launchURL, "tintora://start");
    EXPECT_EQ(record.openedURLs, std::vector<std::string>{"tintora://start"});
    ASSERT_NE(host->window(), nullptr);
    EXPECT_EQ(host->window()->bounds().size, (Size{375, 667}));
    EXPECT_TRUE(RunLoop::main().isVirtual());
}

// Paced, the host times what a user waits for: background work runs beside the frames
// instead of being awaited before each one, and the clock goes on when it is turned off.
TEST_F(UiDriverTest, APacedHostLeavesBackgroundWorkRunningAndReturnsToTheVirtualClock) {
    namespace dispatch = platform::foundation::dispatch;
    auto& loop = RunLoop::main();
    const double before = loop.now();
    std::promise<void> release;
    auto released = release.get_future().share();
    bool delivered = false;
    // The worker blocks until the test releases it, then queues a second step on the main loop.
    // The shared future is captured by value so the worker has its own copy; delivered is captured
    // by reference, so the test must see the work through before it returns.
    dispatch::global().async([released, &delivered] {
        released.wait();
        dispatch::main().async([&delivered] { delivered = true; });
    });
    host->setPaced(true);
    EXPECT_FALSE(host->usesVirtualClock());
    host->advance(0); // a settling host would wait here for the worker for ever
    EXPECT_FALSE(delivered);
    release.set_value();
    // Once the worker has finished, its main-loop block is certain to be queued, so the next
    // advance(0) can deliver it without a race.
    dispatch::waitForBackgroundWork();
    host->advance(0);
    EXPECT_TRUE(delivered);
    host->setPaced(false);
    EXPECT_TRUE(host->usesVirtualClock());
    // Read after pacing ends, because the paced stretch may have moved the clock by an unknown
    // amount. From here one virtual second must add exactly 1.0.
    const double resumed = loop.now();
    EXPECT_GE(resumed, before);
    host->advance(1.0);
    EXPECT_DOUBLE_EQ(loop.now(), resumed + 1.0);
}

TEST_F(UiDriverTest, TapLabelPressesTheButtonAndTypeFillsTheField) {
    // The doubled backslashes put a literal \b into the script, which the driver types as
    // Backspace: "Anna" loses two letters to become "An", then "ja" makes "Anja".
    auto r = run("tap-label Press me\n"
                 "tap-label nameField\n"
                 "type Anna\\b\\bja\n");
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(record.presses, 1);
    EXPECT_EQ(delegate->screen->field->text(), "Anja");
    // The typed text is now what the field shows, so it is found by it.
    EXPECT_TRUE(run("expect-label Anja").ok());
}

TEST_F(UiDriverTest, TypeWithoutAFocusedFieldFails) {
    auto r = run("type abc");
    EXPECT_EQ(r.status, ExitExpectationFailed);
    EXPECT_NE(r.message.find("line 1"), std::string::npos) << r.message;
}

TEST_F(UiDriverTest, ExpectLabelFailsAfterTheTimeoutForMissingHiddenAndTransparentViews) {
    for (const char* text : {"Nowhere", "Secret", "Ghost"}) {
        // Taken anew for each text, since the previous failed wait has already moved the shared
        // clock on.
        double before = RunLoop::main().now();
        auto r = run("# looking for something\nexpect-label " + std::string(text) + "\n");
        EXPECT_EQ(r.status, ExitExpectationFailed) << text;
        EXPECT_NE(r.message.find("line 2"), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(text), std::string::npos) << r.message;
        // It waited the whole timeout on the virtual clock, and lists what is there.
        EXPECT_GE(RunLoop::main().now() - before, UiDriver::kLabelTimeout - 1e-6);
        EXPECT_NE(r.message.find("\"Hello\""), std::string::npos) << r.message;
    }
}

TEST_F(UiDriverTest, LabelsThatAppearLaterAreWaitedFor) {
    auto late = Label::create("Done", Rect(20, 60, 100, 30));
    late->setHidden(true);
    delegate->screen->view()->addSubview(late);
    // Two virtual seconds fall within the label timeout, so expect-label must keep looking while
    // the clock runs rather than judge the first frame.
    platform::foundation::dispatch::main().after(2.0, [late] { late->setHidden(false); });
    auto r = run("expect-label Done");
    EXPECT_TRUE(r.ok()) << r.message;

    // Scrolled out of the screen counts as not visible.
    late->setFrame(Rect(20, 700, 100, 30));
    EXPECT_EQ(run("expect-label Done").status, ExitExpectationFailed);
}

TEST_F(UiDriverTest, BadLinesStopTheRunBeforeAnythingHappens) {
    // The first two lines are valid, yet the press count stays 0: the whole script is checked
    // before its first command runs.
    auto r = run("tap-label Press me\nwait 1\nswipe 1 2\n");
    EXPECT_EQ(r.status, ExitScriptError);
    EXPECT_NE(r.message.find("line 3"), std::string::npos) << r.message;
    EXPECT_EQ(record.presses, 0);

    // The screen is 375 points wide, so x 400 lies outside it while y 10 is fine.
    r = run("wait 0\ntap 400 10\n");
    EXPECT_EQ(r.status, ExitScriptError);
    EXPECT_NE(r.message.find("line 2"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("outside the screen"), std::string::npos) << r.message;
}

TEST_F(UiDriverTest, DragPinchAndRotateReachTheirRecognisers) {
    // The drag from (50, 350) to (250, 400) must arrive as a translation of exactly (200, 50),
    // with nothing lost to the distance a recogniser may need before it begins.
    auto r = run("drag 50 350 250 400 0.5\n"
                 "pinch 93 560 2\n"
                 "rotate 281 560 0.5\n");
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_TRUE(record.panTranslation);
    EXPECT_NEAR(record.panTranslation->x, 200, 1e-6);
    EXPECT_NEAR(record.panTranslation->y, 50, 1e-6);
    ASSERT_TRUE(record.pinchScale);
    EXPECT_NEAR(*record.pinchScale, 2.0, 1e-6);
    ASSERT_TRUE(record.rotation);
    EXPECT_NEAR(*record.rotation, 0.5, 1e-6);
}

TEST_F(UiDriverTest, AHeldFingerStaysDownAcrossCommandsUntilReleased) {
    // The translation is measured from the press, not from the last move: (150, 380) less (50,
    // 350) gives (100, 30).
    auto r = run("press 50 350\n"
                 "wait 0.5\n"
                 "move 100 350\n"
                 "move 150 380\n"
                 "release\n");
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_TRUE(record.panTranslation);
    EXPECT_NEAR(record.panTranslation->x, 100, 1e-6);
    EXPECT_NEAR(record.panTranslation->y, 30, 1e-6);
    // Releasing or moving with no finger down, and pressing while one is already down, are script
    // errors.
    for (const char* bad : {"release\n", "move 10 10\n", "press 10 10\npress 20 20\n"}) {
        auto again = run(bad);
        EXPECT_EQ(again.status, ExitScriptError) << bad;
        // Lifts a finger the bad script may have left down, so the next case starts without one.
        // The result is ignored because there may be nothing to release.
        run("release\n");
    }
}

TEST_F(UiDriverTest, LifecycleAndURLCommandsReachTheDelegate) {
    // Drops the launch's own entries so that the comparison below sees only what the script
    // caused.
    record.calls.clear();
    auto r = run("background\nforeground\nopen-url tintora://share?id=7\n");
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(record.calls, (std::vector<std::string>{"willResignActive", "didEnterBackground",
                                                      "willEnterForeground", "didBecomeActive", "openURL"}));
    // Only the last entry is compared, as the launch URL is still at the front of the list.
    EXPECT_EQ(record.openedURLs.back(), "tintora://share?id=7");
    host->shutdown();
    EXPECT_EQ(record.calls.back(), "willTerminate");
}

TEST_F(UiDriverTest, ShowScenePresentsARegisteredPageAndDismissClosesIt) {
    platform::ui::Storyboard::registerScene("DriverPages", "Page", [] {
        auto page = make<ViewController>();
        page->view()->accessibilityIdentifier = "the page";
        return page;
    });
    auto r = run("show-scene DriverPages Page\nwait 1\n");
    ASSERT_TRUE(r.ok()) << r.message;
    auto shown = delegate->screen->presentedViewController();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->view()->accessibilityIdentifier, "the page");
    r = run("dismiss\nwait 1\n");
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_FALSE(delegate->screen->presentedViewController());
    // Nothing left to dismiss, and a scene nobody registered: both stop the walk, naming why.
    r = run("dismiss\n");
    EXPECT_EQ(r.status, ExitExpectationFailed);
    EXPECT_NE(r.message.find("no page is presented"), std::string::npos) << r.message;
    r = run("show-scene DriverPages Missing\n");
    EXPECT_EQ(r.status, ExitExpectationFailed);
    EXPECT_NE(r.message.find("no scene \"Missing\""), std::string::npos) << r.message;
    // Scenes are registered on the Storyboard class, not on this fixture, so they are removed here
    // to keep them from later tests.
    platform::ui::Storyboard::removeAll();
}

TEST_F(UiDriverTest, DumpTreeWritesTheViewTreeAsJson) {
    auto path = dir / "tree.json";
    auto r = run("dump-tree " + path.string());
    ASSERT_TRUE(r.ok()) << r.message;
    std::ifstream in(path);
    // With exceptions turned off, malformed JSON gives a discarded value, which the next line
    // turns into an ordinary test failure.
    auto tree = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(tree.is_discarded());
    EXPECT_EQ(tree["class"], "UIWindow");
    // A depth-first search for the first node with the given text. It is a std::function because
    // the lambda has to call itself by name. The pointer returned points into tree, so tree must
    // stay alive and unchanged while it is used. Nodes are read through const references, where
    // operator[] cannot add an absent key, so each visited node needs both "text" and "children".
    std::function<const nlohmann::json*(const nlohmann::json&, const std::string&)> find =
        [&](const nlohmann::json& node, const std::string& text) -> const nlohmann::json* {
        if (node["text"] == text) return &node;
        for (const auto& c : node["children"])
            if (auto* f = find(c, text)) return f;
        return nullptr;
    };
    const auto* hello = find(tree, "Hello");
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ((*hello)["class"], "UILabel");
    EXPECT_EQ((*hello)["frame"]["x"], 20);
    EXPECT_EQ((*hello)["frame"]["y"], 100);
    EXPECT_EQ((*hello)["visible"], true);
    const auto* secret = find(tree, "Secret");
    ASSERT_NE(secret, nullptr);
    EXPECT_EQ((*secret)["hidden"], true);
    EXPECT_EQ((*secret)["visible"], false);
    const auto* field = find(tree, "Your name");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ((*field)["accessibilityIdentifier"], "nameField");

    // A target that cannot be written is a failure of the run, not a crash.
    std::ofstream(dir / "plain-file") << "x";
    // The parent here exists but is a regular file, so the failure comes when the command runs and
    // gives ExitFailure. A parent that does not exist is refused earlier, as ExitScriptError.
    r = run("wait 0\ndump-tree " + (dir / "plain-file" / "tree.json").string());
    EXPECT_EQ(r.status, platform::host::ExitFailure);
    EXPECT_NE(r.message.find("line 2"), std::string::npos) << r.message;
}

TEST_F(UiDriverTest, OutputIntoAMissingFolderStopsTheScriptBeforeAnythingRuns) {
    for (const char* command : {"screenshot", "dump-tree"}) {
        SCOPED_TRACE(command);
        const auto first = dir / (std::string(command) + "-first.png");
        const auto missing = dir / "no-such-folder" / "out.file";
        auto r = run("screenshot " + first.string() + "\n" + command + " " + missing.string());
        EXPECT_EQ(r.status, platform::host::ExitScriptError);
        EXPECT_NE(r.message.find("line 2"), std::string::npos) << r.message;
        EXPECT_FALSE(std::filesystem::exists(first)) << "nothing ran";
        EXPECT_FALSE(std::filesystem::exists(missing.parent_path())) << "no folder was made";
    }
}

TEST_F(UiDriverTest, ScreenshotIsAPngOfTheDevicePixelSize) {
    auto path = dir / "shot.png";
    auto r = run("screenshot " + path.string());
    ASSERT_TRUE(r.ok()) << r.message;
    auto decoded = platform::graphics::ImageCodec::decodeFile(path.string());
    ASSERT_TRUE(decoded) << decoded.error;
    // The phone's 375 by 667 points at two pixels per point give 750 by 1334.
    EXPECT_EQ(decoded.image->pixelWidth(), 750);
    EXPECT_EQ(decoded.image->pixelHeight(), 1334);
    EXPECT_GT(distinctColours(decoded.image), 3);
    // The background colour fills an empty corner of the screen.
    const std::uint8_t* p = decoded.image->pixelAt(740, 20);
    // Pixels are stored blue, green, red, so p[2] is red. The expected values are about 51, 102
    // and 204, with 2 levels of slack for rounding.
    EXPECT_NEAR(p[2], 0.2 * 255, 2);
    EXPECT_NEAR(p[1], 0.4 * 255, 2);
    EXPECT_NEAR(p[0], 0.8 * 255, 2);
}

} // namespace hosttest
