#pragma once
// What the window host and the headless host share: the device, the launch sequence, the
// key window, lifecycle changes from outside and screenshots. The UI driver talks to a
// host through this interface, so one script runs the same way in a window and headless.

#include "platform/graphics/Image.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>

namespace platform::host {

class Host {
public:
    // Makes `profile` the current device; the key window takes its screen size.
    explicit Host(const ui::DeviceProfile& profile);
    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    const ui::DeviceProfile& profile() const { return m_profile; }

    // The launch sequence: the application gets `delegate`, a key window of the device's
    // size is made and handed to the delegate, the delegate finishes launching (with the
    // URL under the launch options' URL key when one is given) and the app becomes
    // active; then a given URL is delivered through the open-URL path. Returns the
    // delegate's answer to the launch.
    bool launch(std::shared_ptr<ui::ApplicationDelegate> delegate, const std::string& url = {});
    bool isLaunched() const { return m_launched; }

    // The window touches go to: the application's key window, else the one made at launch.
    ui::Window* window() const;

    // Lets `seconds` pass with the app running: the virtual clock headless (background
    // work included), real time in a window (events pumped, frames presented).
    virtual void advance(double seconds) = 0;
    // One frame's worth of time for synthesised gestures (no background settling).
    virtual void tick(double seconds) = 0;
    // Lets the app come to rest between driver commands (animations end, queued work runs).
    virtual void settle() = 0;
    // False once the user closed the window; drivers stop then.
    virtual bool isRunning() const { return true; }
    virtual bool usesVirtualClock() const = 0;

    // The key window rendered at the device's scale (all of it, not only what changed).
    graphics::ImagePtr renderScreen();
    // A PNG of `renderScreen()`, written atomically.
    bool writeScreenshot(const std::string& path, std::string* error = nullptr);

    // Lifecycle changes from outside the app.
    void enterBackground();
    void enterForeground();
    bool openURL(const std::string& url);
    // Brings the app's window to the front of the desktop (nothing without a window).
    virtual void raiseWindow() {}
    // Background, then terminate, as when the user closes the app. Runs once.
    void shutdown();

protected:
    ui::DeviceProfile m_profile;
    std::shared_ptr<ui::ApplicationDelegate> m_delegate;
    std::shared_ptr<ui::Window> m_window;
    bool m_launched = false;
    bool m_shutDown = false;
};

} // namespace platform::host
