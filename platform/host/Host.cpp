/*
 * Runs the shared application on behalf of a host: installs the delegate, gives it a window sized
 * from the device profile, and forwards lifecycle changes and URLs. Launching comes first, since
 * shutdown does nothing before it. Screenshots pass from the current window through PNG encoding
 * to an atomic file write, and the first step that fails supplies the error text.
 */
#include "platform/host/Host.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"

#include <filesystem>

namespace platform::host {

using ui::Application;

Host::Host(const ui::DeviceProfile& profile) : m_profile(profile) {
    ui::DeviceProfile::setCurrent(profile);
}

Host::~Host() {
    // The application outlives the host: leave it without a delegate or windows of ours.
    auto& app = Application::shared();
    // A delegate that someone else has installed since is left in place.
    if (m_delegate && app.delegate() == m_delegate) app.setDelegate(nullptr);
    if (m_delegate) m_delegate->window.reset();
    m_window.reset();
}

bool Host::launch(std::shared_ptr<ui::ApplicationDelegate> delegate, const std::string& url) {
    // A repeated call reports true whatever the first one returned, and its delegate and URL are
    // ignored.
    if (m_launched) return true;
    m_launched = true;
    auto& app = Application::shared();
    m_delegate = std::move(delegate);
    app.setDelegate(m_delegate);
    m_window =
        ui::Window::create(graphics::Rect(0, 0, m_profile.screenSize.width, m_profile.screenSize.height));
    m_window->setScreenScale(m_profile.scale);
    // Set before the application launches, so the delegate already has a window to fill during its
    // launch callbacks.
    if (m_delegate) m_delegate->window = m_window;

    foundation::Dictionary options;
    if (!url.empty()) options[Application::LaunchOptionsURLKey] = foundation::Value(url);
    bool ok = app.launch(options);

    // A delegate may have made a window of its own; the key one is the one on screen.
    if (m_delegate && m_delegate->window && m_delegate->window != m_window) m_window = m_delegate->window;
    if (!app.keyWindow()) m_window->makeKeyAndVisible();
    if (!url.empty()) openURL(url);
    return ok;
}

ui::Window* Host::window() const {
    // The key window wins over the stored one, so rendering follows a window made key later; null
    // when neither exists.
    if (auto* w = Application::shared().keyWindow()) return w;
    return m_window.get();
}

graphics::ImagePtr Host::renderScreen() {
    auto* w = window();
    return w ? w->renderImage() : nullptr;
}

bool Host::writeScreenshot(const std::string& path, std::string* error) {
    auto image = renderScreen();
    if (!image) {
        if (error) *error = "there is no window to take a screenshot of";
        return false;
    }
    auto encoded = graphics::ImageCodec::encodePNG(image);
    if (!encoded) {
        if (error) *error = "could not encode the screenshot: " + encoded.error;
        return false;
    }
    std::string writeError;
    std::filesystem::path target(path);
    // "shots/a.png" gets its "shots" directory created, while a bare "a.png" has no parent to
    // create. An error here isn't reported by itself; the write below decides the result.
    if (target.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
    }
    if (!graphics::ImageCodec::writeFileAtomically(path, encoded.bytes, writeError)) {
        if (error) *error = "could not write " + path + ": " + writeError;
        return false;
    }
    return true;
}

void Host::enterBackground() {
    Application::shared().enterBackground();
}

void Host::enterForeground() {
    auto& app = Application::shared();
    app.enterForeground();
    app.becomeActive();
}

bool Host::openURL(const std::string& url) {
    return Application::shared().deliverOpenURL(url);
}

void Host::shutdown() {
    // Background and terminate are sent at most once, and only after a launch.
    if (m_shutDown || !m_launched) return;
    m_shutDown = true;
    auto& app = Application::shared();
    app.enterBackground();
    app.terminate();
}

} // namespace platform::host
