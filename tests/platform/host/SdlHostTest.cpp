#include "HostFixture.h"
#include "tests/support/platform/XvfbServer.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/URL.h"
#include "platform/host/SdlHost.h"
#include "platform/host/UiDriver.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/ScrollView.h"
#include "tests/support/platform/RealTimeBound.h"

#include "XClient.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace hosttest {

using platform::host::SdlHost;
using platform_test::XvfbServer;

class SdlHostTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        if (const char* d = std::getenv("DISPLAY")) savedDisplay = d;
    }
    void TearDown() override {
        if (savedDisplay.empty())
            ::unsetenv("DISPLAY");
        else
            ::setenv("DISPLAY", savedDisplay.c_str(), 1);
        platform::foundation::RunLoop::main().useVirtualClock(0);
        HostTest::TearDown();
    }
    std::string savedDisplay;
};

TEST_F(SdlHostTest, WindowPresentsTheAppAndClosesLikeTheUser) {
    if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    XvfbServer server;
    ASSERT_TRUE(server.start()) << "no Xvfb display could be started";
    ::setenv("DISPLAY", server.display().c_str(), 1);

    auto delegate = makeDelegate();
    {
        SdlHost host(DeviceProfile::phone());
        std::string error;
        ASSERT_TRUE(host.open(&error)) << error;
        // 667 points at 2x does not fit a 1024-pixel-high desktop: the zoom shrinks to fit.
        EXPECT_LT(host.zoom(), 2.0);
        EXPECT_GT(host.zoom(), 1.0);
        host.launch(delegate);
        EXPECT_TRUE(host.presentFrame());
        EXPECT_FALSE(host.presentFrame()) << "nothing changed, so nothing is presented";

        auto content = host.captureWindowContent();
        ASSERT_TRUE(content);
        EXPECT_NEAR(content->pixelWidth(), 375 * host.zoom(), 1.0);
        EXPECT_NEAR(content->pixelHeight(), 667 * host.zoom(), 1.0);
        // The fixture's background shows in an empty corner.
        const std::uint8_t* p = content->pixelAt(content->pixelWidth() - 5, 10);
        EXPECT_NEAR(p[2], 0.2 * 255, 3);
        EXPECT_NEAR(p[1], 0.4 * 255, 3);
        EXPECT_NEAR(p[0], 0.8 * 255, 3);
        EXPECT_GT(distinctColours(content), 3);

        // A change reaches the window as a new frame; the driver works on the real clock.
        platform::host::UiDriver driver(host);
        driver.tap({95, 172});
        EXPECT_EQ(record.presses, 1);
        delegate->screen->view()->setBackgroundColor(Color(1, 0, 0, 1));
        int frames = host.framesPresented();
        EXPECT_TRUE(host.presentFrame());
        EXPECT_EQ(host.framesPresented(), frames + 1);
        content = host.captureWindowContent();
        ASSERT_TRUE(content);
        p = content->pixelAt(content->pixelWidth() - 5, 10);
        EXPECT_GT(p[2], 250);
        EXPECT_LT(p[0], 5);

        // Window-system input, as SDL delivers it: the mouse is a finger in window pixels.
        const double z = host.zoom();
        auto mouse = [&](Uint32 type, double x, double y) {
            SDL_Event e{};
            e.type = type;
            if (type == SDL_MOUSEMOTION) {
                e.motion.x = int(std::lround(x * z));
                e.motion.y = int(std::lround(y * z));
                e.motion.state = SDL_BUTTON_LMASK;
            } else {
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = int(std::lround(x * z));
                e.button.y = int(std::lround(y * z));
            }
            SDL_PushEvent(&e);
        };
        mouse(SDL_MOUSEBUTTONDOWN, 95, 172);
        host.pumpEvents();
        host.tick(0.05);
        mouse(SDL_MOUSEBUTTONUP, 95, 172);
        host.pumpEvents();
        EXPECT_EQ(record.presses, 2);

        // Ctrl + drag: a second finger mirrored about the centre makes a pinch. Pressed
        // at 120 points from the centre, released at 60: the fingers close to half.
        std::optional<double> pinched;
        auto panArea = delegate->screen->view()->viewWithIdentifier("panArea");
        ASSERT_TRUE(panArea);
        panArea->multipleTouchEnabled = true;
        panArea->addGestureRecognizer(PinchGestureRecognizer::create([&](PinchGestureRecognizer& g) {
            if (g.state() == GestureState::Ended) pinched = g.scale();
        }));
        SDL_SetModState(KMOD_LCTRL);
        mouse(SDL_MOUSEBUTTONDOWN, 187.5 - 120, 333.5);
        host.pumpEvents();
        for (int i = 1; i <= 6; ++i) {
            host.tick(1.0 / 60);
            mouse(SDL_MOUSEMOTION, 187.5 - 120 + 10 * i, 333.5);
            host.pumpEvents();
        }
        mouse(SDL_MOUSEBUTTONUP, 187.5 - 60, 333.5);
        host.pumpEvents();
        SDL_SetModState(KMOD_NONE);
        host.tick(0.05);
        ASSERT_TRUE(pinched);
        EXPECT_NEAR(*pinched, 0.5, 0.02);

        // Typed text goes to the field with the keyboard; Backspace deletes.
        ASSERT_TRUE(delegate->screen->field->becomeFirstResponder());
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        std::snprintf(text.text.text, sizeof text.text.text, "%s", "Zoë");
        SDL_PushEvent(&text);
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_BACKSPACE;
        SDL_PushEvent(&key);
        host.pumpEvents();
        EXPECT_EQ(delegate->screen->field->text(), "Zo");

        record.calls.clear();
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&focus);
        focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&focus);
        host.pumpEvents();
        EXPECT_EQ(record.calls, (std::vector<std::string>{"willResignActive", "didBecomeActive"}));

        record.calls.clear();
        host.close();
        EXPECT_FALSE(host.isRunning());
        EXPECT_EQ(record.calls,
                  (std::vector<std::string>{"willResignActive", "didEnterBackground", "willTerminate"}));
    }
}

namespace {

// The class the desktop entry ties its windows to.
std::string desktopEntryWindowClass() {
    std::ifstream entry(std::string(TINTORA_RESOURCES_DIR) + "/desktop/com.newtintora.app.desktop");
    for (std::string line; std::getline(entry, line);)
        if (line.rfind("StartupWMClass=", 0) == 0) return line.substr(15);
    return {};
}

} // namespace

// The window as a desktop user meets it: the dock ties it to its desktop entry and shows the
// app's icon; a tilt wheel scrolls a sideways strip the way it is tilted; and when a window
// manager gives the window another shape, the screen keeps its own, centred with black
// around it, and a click lands on what is drawn under the pointer.
TEST_F(SdlHostTest, WindowMeetsTheDesktopItsEntryIconWheelAndAnyShapeItIsGiven) {
    if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    XvfbServer server;
    ASSERT_TRUE(server.start()) << "no Xvfb display could be started";
    ::setenv("DISPLAY", server.display().c_str(), 1);

    auto delegate = makeDelegate();
    SdlHost::Options options;
    options.iconFile =
        std::string(TINTORA_RESOURCES_DIR) + "/desktop/icons/hicolor/64x64/apps/com.newtintora.app.png";
    SdlHost::nameWindowClass(); // as the app's start-up does
    SdlHost host(DeviceProfile::phone(), options);
    std::string error;
    ASSERT_TRUE(host.open(&error)) << error;
    host.launch(delegate);
    auto strip = ScrollView::create(Rect(0, 20, 375, 70));
    strip->setContentSize({1000, 70});
    strip->setContentOffset({200, 0});
    delegate->screen->view()->addSubview(strip);
    host.presentFrame();

    XClient x(server.display());
    ASSERT_TRUE(x.connected());
    const std::string windowClass = desktopEntryWindowClass();
    ASSERT_FALSE(windowClass.empty()) << "the desktop entry names no StartupWMClass";
    const XClient::WindowId window = x.windowOfClass(windowClass);
    ASSERT_NE(window, 0u) << "no window of the desktop entry's class " << windowClass;
    const auto icon = x.icon(window);
    ASSERT_GE(icon.size(), 2u) << "the window has no _NET_WM_ICON";
    ASSERT_EQ(icon[0], 64u);
    ASSERT_EQ(icon[1], 64u);
    ASSERT_EQ(icon.size(), 2u + 64 * 64);
    EXPECT_EQ((icon[2 + 32 * 64 + 32] >> 24) & 0xff, 0xffu) << "the icon's middle is opaque";
    EXPECT_EQ((icon[2] >> 24) & 0xff, 0u) << "its corner is clear";

    // Window events arrive a little after they are sent.
    auto pumpUntil = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + platform_test::realTimeBound(5);
        while (!done() && std::chrono::steady_clock::now() < end)
            host.tick(0.02);
        return done();
    };
    // X buttons 6 and 7 are a tilt wheel's left and right: left shows what lies to the left.
    const double z0 = host.zoom();
    x.click(window, 6, int(std::lround(100 * z0)), int(std::lround(50 * z0)));
    ASSERT_TRUE(pumpUntil([&] { return strip->contentOffset().x != 200; }));
    EXPECT_LT(strip->contentOffset().x, 200);
    const double afterLeft = strip->contentOffset().x;
    x.click(window, 7, int(std::lround(100 * z0)), int(std::lround(50 * z0)));
    ASSERT_TRUE(pumpUntil([&] { return strip->contentOffset().x != afterLeft; }));
    EXPECT_DOUBLE_EQ(strip->contentOffset().x, 200);
    // The plain wheel towards the user (button 5) over a strip that only scrolls sideways
    // scrolls it to the right.
    x.click(window, 5, int(std::lround(100 * z0)), int(std::lround(50 * z0)));
    ASSERT_TRUE(pumpUntil([&] { return strip->contentOffset().x != 200; }));
    EXPECT_GT(strip->contentOffset().x, 200);

    // A floating window manager lets the user resize and maximise it, as far as its hints allow.
    EXPECT_TRUE(x.resizable(window)) << "its size hints pin the window to one size";
    // A tiling window manager's shape: wide and low.
    x.resize(window, 900, 500);
    platform::graphics::ImagePtr content;
    ASSERT_TRUE(pumpUntil([&] {
        content = host.captureWindowContent();
        return content && content->pixelWidth() == 900 && content->pixelHeight() == 500;
    })) << "the window kept its size";
    // The screen as large as fits, in its own shape: 500 pixels for its 667 points.
    const double z = 500.0 / 667;
    const double left = (900 - 375 * z) / 2;
    EXPECT_NEAR(host.zoom(), z, 1e-9);
    for (int px : {20, int(left) - 5, int(left + 375 * z) + 5, 880}) {
        const std::uint8_t* p = content->pixelAt(px, 250);
        EXPECT_LT(p[0] + p[1] + p[2], 10) << "beside the screen, at x " << px << ", the window is black";
    }
    // The screen's own corner (the fixture's background) is drawn in its place, unstretched.
    const std::uint8_t* corner = content->pixelAt(int(left + 370 * z), int(662 * z));
    EXPECT_NEAR(corner[2], 0.2 * 255, 3);
    EXPECT_NEAR(corner[0], 0.8 * 255, 3);

    // A click on the button lands on it; one beside the screen lands on nothing.
    const int presses = record.presses;
    x.click(window, 1, int(std::lround(left + 95 * z)), int(std::lround(172 * z)));
    ASSERT_TRUE(pumpUntil([&] { return record.presses != presses; })) << "the click missed the button";
    EXPECT_EQ(record.presses, presses + 1);
    x.click(window, 1, int(std::lround(left - 40)), int(std::lround(172 * z)));
    host.tick(0.2);
    EXPECT_EQ(record.presses, presses + 1);

    // A narrow, tall shape (a window snapped to a side): the width limits the screen now, and
    // it sits in the middle of the height, the bands above and below it filled.
    x.resize(window, 300, 900);
    ASSERT_TRUE(pumpUntil([&] {
        content = host.captureWindowContent();
        return content && content->pixelWidth() == 300 && content->pixelHeight() == 900;
    })) << "the window kept its size";
    const double tz = 300.0 / 375;
    const double top = (900 - 667 * tz) / 2;
    EXPECT_NEAR(host.zoom(), tz, 1e-9);
    for (int py : {10, int(top) - 5, int(top + 667 * tz) + 5, 890}) {
        const std::uint8_t* p = content->pixelAt(150, py);
        EXPECT_LT(p[0] + p[1] + p[2], 10)
            << "above and below the screen, at y " << py << ", the window is black";
    }
    const std::uint8_t* tallCorner = content->pixelAt(int(370 * tz), int(top + 662 * tz));
    EXPECT_NEAR(tallCorner[2], 0.2 * 255, 3);
    EXPECT_NEAR(tallCorner[0], 0.8 * 255, 3);
    x.click(window, 1, int(std::lround(95 * tz)), int(std::lround(top + 172 * tz)));
    ASSERT_TRUE(pumpUntil([&] { return record.presses != presses + 1; })) << "the click missed the button";
    EXPECT_EQ(record.presses, presses + 2);
    host.close();
}

TEST_F(SdlHostTest, OpenFailsClearlyWithoutADisplay) {
    ::setenv("DISPLAY", ":59999", 1);
    SdlHost host(DeviceProfile::phone());
    std::string error;
    EXPECT_FALSE(host.open(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(host.isRunning());

    // Opened in two halves, the failure is the same one, given when the window is waited for.
    SdlHost split(DeviceProfile::phone());
    split.beginOpen();
    std::string splitError;
    EXPECT_FALSE(split.finishOpen(&splitError));
    EXPECT_FALSE(splitError.empty());
    EXPECT_FALSE(split.isRunning());
    EXPECT_FALSE(split.presentFrame());
}

// The app launches while the window system is set up: nothing runs on the main loop and
// nothing is presented until the window is there, and then the launched app is shown.
TEST_F(SdlHostTest, AppLaunchedWhileTheWindowOpensIsShownOnceItIsOpen) {
    if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    XvfbServer server;
    ASSERT_TRUE(server.start()) << "no Xvfb display could be started";
    ::setenv("DISPLAY", server.display().c_str(), 1);

    auto delegate = makeDelegate();
    SdlHost host(DeviceProfile::phone());
    host.beginOpen();
    EXPECT_FALSE(platform::foundation::RunLoop::main().isVirtual()) << "the app's timers run on real time";
    bool ran = false;
    platform::foundation::dispatch::main().async([&] { ran = true; });
    host.launch(delegate);
    EXPECT_FALSE(host.presentFrame()) << "no window yet";
    std::string error;
    ASSERT_TRUE(host.finishOpen(&error)) << error;
    EXPECT_FALSE(ran) << "the main loop has not turned";
    EXPECT_TRUE(host.presentFrame());
    auto content = host.captureWindowContent();
    ASSERT_TRUE(content);
    const std::uint8_t* p = content->pixelAt(content->pixelWidth() - 5, 10);
    EXPECT_NEAR(p[2], 0.2 * 255, 3) << "the launched app's screen is on show";
    platform::foundation::RunLoop::main().runDue();
    EXPECT_TRUE(ran);
    host.close();
}

// Whatever a file manager drops (a URI list or text, "localhost" or no host, a bare path) opens
// when it names a file of this computer; another computer's file, a name longer than any file's
// and a drop that names nothing are told in an alert, the long one in a few lines.
TEST_F(SdlHostTest, DropsOpenThisComputersFilesAndTellWhatOpensNothing) {
    if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    XvfbServer server;
    ASSERT_TRUE(server.start()) << "no Xvfb display could be started";
    ::setenv("DISPLAY", server.display().c_str(), 1);

    auto delegate = makeDelegate();
    SdlHost::nameWindowClass();
    SdlHost host(DeviceProfile::phone());
    std::string error;
    ASSERT_TRUE(host.open(&error)) << error;
    host.launch(delegate);
    host.presentFrame();
    XClient x(server.display());
    ASSERT_TRUE(x.connected());
    const XClient::WindowId window = x.windowOfClass(desktopEntryWindowClass());
    ASSERT_NE(window, 0u);

    const std::string photo = (dir / "a photo.jpg").string();
    const std::string photoURL = platform::foundation::URL::fileURLWithPath(photo).absoluteString();
    const std::string escaped = photoURL.substr(std::string("file://").size());
    struct Case {
        const char* type;
        std::string text;
        bool opens;
        std::string told; // part of the alert's message when nothing opens
    };
    const Case cases[] = {
        {"text/uri-list", "file://" + escaped + "\r\n", true, ""},
        {"text/uri-list", "# a comment\r\nfile://localhost" + escaped + "\r\n", true, ""},
        {"text/uri-list", "file://LOCALHOST" + escaped, true, ""},
        {"text/uri-list", photo, true, ""},
        {"text/plain", photo, true, ""},
        {"text/plain", "file://localhost" + escaped, true, ""},
        {"text/uri-list", "file://elsewhere.example/a.jpg\r\n", false, "is on another computer"},
        {"text/plain", "file://elsewhere.example/a.jpg", false, "is on another computer"},
        {"text/uri-list", "file:///" + std::string(64000, 'e') + "/a.jpg\r\n", false, "too long"},
        {"text/uri-list", "https://example.com/a.jpg\r\n", false, "names no file"},
    };
    auto pumpUntil = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + platform_test::realTimeBound(5);
        while (!done() && std::chrono::steady_clock::now() < end) {
            x.serveDrop();
            host.tick(0.02);
        }
        return done();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.text.substr(0, 80));
        record.openedURLs.clear();
        x.drop(window, c.type, c.text, 100, 100);
        if (c.opens) {
            ASSERT_TRUE(pumpUntil([&] { return !record.openedURLs.empty(); })) << "nothing opened";
            EXPECT_EQ(record.openedURLs, std::vector<std::string>{photoURL});
            EXPECT_FALSE(delegate->screen->presentedViewController());
            continue;
        }
        ASSERT_TRUE(pumpUntil([&] { return delegate->screen->presentedViewController() != nullptr; }))
            << "nothing was told";
        auto alert = std::dynamic_pointer_cast<AlertController>(delegate->screen->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), SdlHost::kDropRefusedTitle);
        EXPECT_NE(alert->message().find(c.told), std::string::npos) << alert->message();
        EXPECT_LT(alert->message().size(), 300u);
        EXPECT_TRUE(record.openedURLs.empty());
        alert->dismissViewController(false);
        host.tick(0.02);
    }
    host.close();
}

// A window still being set up when the host goes is waited for and closed with it.
TEST_F(SdlHostTest, HostLeftWhileItsWindowOpensClosesIt) {
    if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    XvfbServer server;
    ASSERT_TRUE(server.start()) << "no Xvfb display could be started";
    ::setenv("DISPLAY", server.display().c_str(), 1);
    {
        SdlHost host(DeviceProfile::phone());
        host.beginOpen();
    }
    SdlHost again(DeviceProfile::phone());
    std::string error;
    EXPECT_TRUE(again.open(&error)) << error;
}

} // namespace hosttest
