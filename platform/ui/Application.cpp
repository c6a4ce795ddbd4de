/*
 * Moves the app between its lifecycle states, telling the delegate first and then the notification
 * observers at each step. It also decides which URLs may be opened, passes them outward and posts
 * the answer to the main run loop. Windows add and remove themselves in a list of plain pointers,
 * which going to the background walks to cancel touches. The remaining members keep small app-wide
 * state: the interaction block, keyboard visibility, notification types and text size.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>

namespace platform::ui {

using foundation::NotificationCenter;
using foundation::RunLoop;

namespace {
std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string s = url.substr(0, colon);
    // The cast matters: the cctype functions are undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    if (!std::isalpha(static_cast<unsigned char>(s[0]))) return {};
    for (char& c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}
} // namespace

Application& Application::shared() {
    static Application app;
    return app;
}

void Application::post(const char* name) {
    NotificationCenter::defaultCenter().post(name, this);
}

bool Application::launch(const foundation::Dictionary& launchOptions) {
    if (m_launched) return true;
    // Set before the delegate runs, so a nested launch returns at once. A repeated launch answers
    // true whatever the first one returned.
    m_launched = true;
    m_state = ApplicationState::Inactive;
    bool ok = true;
    if (auto d = m_delegate) {
        ok = d->applicationWillFinishLaunchingWithOptions(*this, launchOptions);
        // The call stands left of `&& ok` so that it still runs when the first callback answered
        // false.
        ok = d->applicationDidFinishLaunchingWithOptions(*this, launchOptions) && ok;
    }
    post(DidFinishLaunchingNotification);
    becomeActive();
    return ok;
}

void Application::becomeActive() {
    if (m_state == ApplicationState::Active) return;
    // Coming from the background passes through Inactive first, so the foreground callbacks
    // precede the active ones.
    if (m_state == ApplicationState::Background) enterForeground();
    m_state = ApplicationState::Active;
    if (auto d = m_delegate) d->applicationDidBecomeActive(*this);
    post(DidBecomeActiveNotification);
}

void Application::resignActive() {
    if (m_state != ApplicationState::Active) return;
    if (auto d = m_delegate) d->applicationWillResignActive(*this);
    post(WillResignActiveNotification);
    // Changed last: the delegate and observers still read Active while they are told of the coming
    // change.
    m_state = ApplicationState::Inactive;
}

void Application::enterBackground() {
    if (m_state == ApplicationState::Background) return;
    resignActive();
    // Fingers that were down are gone when the app comes back.
    for (auto* w : m_windows)
        w->cancelAllTouches();
    // Set before the delegate is told, so the callback and the observers already read Background.
    m_state = ApplicationState::Background;
    if (auto d = m_delegate) d->applicationDidEnterBackground(*this);
    post(DidEnterBackgroundNotification);
}

void Application::enterForeground() {
    if (m_state != ApplicationState::Background) return;
    if (auto d = m_delegate) d->applicationWillEnterForeground(*this);
    post(WillEnterForegroundNotification);
    // As with resigning, the state changes only after the "will" callbacks, which still read
    // Background.
    m_state = ApplicationState::Inactive;
}

void Application::terminate() {
    if (auto d = m_delegate) d->applicationWillTerminate(*this);
    post(WillTerminateNotification);
}

void Application::receiveMemoryWarning() {
    if (auto d = m_delegate) d->applicationDidReceiveMemoryWarning(*this);
    post(DidReceiveMemoryWarningNotification);
}

bool Application::deliverOpenURL(const std::string& url, const foundation::Dictionary& options) {
    auto d = m_delegate;
    if (!d) return false;
    return d->applicationOpenURLOptions(*this, url, options);
}

void Application::handleEventsForBackgroundURLSession(const std::string& identifier,
                                                      std::function<void()> completion) {
    // The delegate takes over the completion and decides when to call it. With no delegate it runs
    // here at once, so the caller is not left waiting.
    if (auto d = m_delegate)
        d->applicationHandleEventsForBackgroundURLSessionCompletionHandler(*this, identifier,
                                                                           std::move(completion));
    else if (completion)
        completion();
}

void Application::registerInstalledScheme(const std::string& scheme) {
    // The added colon lets the URL parser check and lowercase a bare name: "FBAPI" is stored as
    // "fbapi", and an invalid name is dropped.
    std::string s = schemeOf(scheme + ":");
    if (!s.empty()) m_schemes.insert(s);
}

void Application::unregisterInstalledScheme(const std::string& scheme) {
    m_schemes.erase(schemeOf(scheme + ":"));
}

bool Application::canOpenURL(const std::string& url) const {
    std::string s = schemeOf(url);
    if (s.empty()) return false;
    if (s == "http" || s == "https") return url.size() > s.size() + 3;
    return m_schemes.count(s) > 0;
}

void Application::openURL(const std::string& url, const foundation::Dictionary& options,
                          std::function<void(bool)> completion) {
    (void)options;
    bool ok = canOpenURL(url);
    if (ok) {
        // Recorded before the opener is asked, so a web URL that the opener turns down still
        // appears in the list.
        m_openedURLs.push_back(url);
        if (m_outwardRecorder) m_outwardRecorder(url);
        std::string s = schemeOf(url);
        // The opener's answer replaces the result for web URLs only. Other registered schemes, and
        // web URLs with no opener set, count as opened.
        if ((s == "http" || s == "https") && m_opener) ok = m_opener(url);
        foundation::log::debug("Opened a URL with scheme " + s);
    }
    // Runs for refused URLs as well, and through the run loop, so the caller's code finishes
    // before its completion starts.
    if (completion) RunLoop::main().post([completion = std::move(completion), ok] { completion(ok); });
}

void Application::registerUserNotificationSettings(unsigned types) {
    m_notificationTypes = types;
    foundation::log::info("Notification permission requested (types " + std::to_string(types) +
                          "); no push service here, the request is only recorded");
}

void Application::registerForRemoteNotifications() {
    ++m_remoteRegistrations;
}

void Application::beginIgnoringInteractionEvents() {
    // Blocks nest: two begins need two ends before touches pass again.
    ++m_ignoreCount;
}

void Application::endIgnoringInteractionEvents() {
    // Unbalanced ends are ignored rather than letting the count go negative, which would
    // make a later begin ineffective.
    if (m_ignoreCount > 0) --m_ignoreCount;
}

void Application::registerWindow(Window* w) {
    // A window is listed once even if registered again, so a single removal is complete.
    if (std::find(m_windows.begin(), m_windows.end(), w) == m_windows.end()) m_windows.push_back(w);
}

void Application::unregisterWindow(Window* w) {
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), w), m_windows.end());
    // The key window is a plain pointer, so it must be cleared here or it would outlive its
    // window.
    if (m_keyWindow == w) m_keyWindow = nullptr;
}

void Application::keyboardFollowsFirstResponder(bool wanted) {
    // Asking for the current state again posts nothing; observers hear real changes only.
    if (wanted == m_keyboardShown) return;
    m_keyboardShown = wanted;
    KeyboardInfo info;
    info.frameEnd = KeyboardInfo::shownFrame();
    // Hidden, the keyboard rests just below the screen.
    if (!wanted) info.frameEnd = info.frameEnd.offsetBy(0, info.frameEnd.height());
    auto& center = NotificationCenter::defaultCenter();
    center.post(wanted ? KeyboardInfo::WillShowNotification : KeyboardInfo::WillHideNotification, this,
                info.userInfo());
    // Nothing slides here: the keyboard is where it ends as soon as it is announced.
    center.post(wanted ? KeyboardInfo::DidShowNotification : KeyboardInfo::DidHideNotification, this,
                info.userInfo());
}

void Application::forgetKeyboard() {
    // With the flag cleared, the next request to show the keyboard announces it again.
    shared().m_keyboardShown = false;
}

void Application::setPreferredContentSizeCategory(ContentSizeCategory category) {
    if (category == m_contentSizeCategory) return;
    // Stored before posting, so observers that read the category get the new one.
    m_contentSizeCategory = category;
    post(ContentSizeCategoryDidChangeNotification);
}

// Resets the fields directly, so no delegate callback or notification results. The window list is
// left as it is; only the key window is cleared.
void Application::resetForTesting() {
    m_keyboardShown = false;
    m_delegate.reset();
    m_state = ApplicationState::Inactive;
    m_launched = false;
    m_keyWindow = nullptr;
    m_schemes.clear();
    m_openedURLs.clear();
    m_opener = nullptr;
    m_outwardRecorder = nullptr;
    m_ignoreCount = 0;
    m_notificationTypes = 0;
    m_remoteRegistrations = 0;
    m_statusBarHidden = false;
    m_contentSizeCategory = ContentSizeCategory::Large;
    idleTimerDisabled = false;
    applicationIconBadgeNumber = 0;
    networkActivityIndicatorVisible = false;
}

} // namespace platform::ui
