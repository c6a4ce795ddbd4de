#include "HostFixture.h"
#include "tests/support/platform/XvfbServer.h"

#include "platform/foundation/Dispatch.h"
#include "platform/host/SdlHost.h"
#include "platform/host/UiDriver.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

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
