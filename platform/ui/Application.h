#pragma once
// The running app: its delegate, lifecycle state and notifications, the key window, URL
// opening against a registry of installed apps, the app-wide interaction block and the
// status bar flag. Hosts drive the lifecycle (`launch`, `enterBackground`, ...); the app
// reads the state and asks for URLs to be opened.

#include "platform/foundation/Value.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/ContentSizeCategory.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace platform::ui {

class Window;

enum class ApplicationState { Active, Inactive, Background };

class Application {
public:
    static Application& shared();

    // ---- notification names, posted through foundation's NotificationCenter with the
    // application as object
    static constexpr const char* DidFinishLaunchingNotification =
        "UIApplicationDidFinishLaunchingNotification";
    static constexpr const char* DidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* WillResignActiveNotification = "UIApplicationWillResignActiveNotification";
    static constexpr const char* DidEnterBackgroundNotification =
        "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* WillEnterForegroundNotification =
        "UIApplicationWillEnterForegroundNotification";
    static constexpr const char* WillTerminateNotification = "UIApplicationWillTerminateNotification";
    static constexpr const char* DidReceiveMemoryWarningNotification =
        "UIApplicationDidReceiveMemoryWarningNotification";
    static constexpr const char* ContentSizeCategoryDidChangeNotification =
        "UIContentSizeCategoryDidChangeNotification";

    // ---- launch-option keys
    static constexpr const char* LaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
    static constexpr const char* LaunchOptionsSourceApplicationKey =
        "UIApplicationLaunchOptionsSourceApplicationKey";
    static constexpr const char* LaunchOptionsLocalNotificationKey =
        "UIApplicationLaunchOptionsLocalNotificationKey";
    static constexpr const char* LaunchOptionsRemoteNotificationKey =
        "UIApplicationLaunchOptionsRemoteNotificationKey";
    static constexpr const char* LaunchOptionsAnnotationKey = "UIApplicationLaunchOptionsAnnotationKey";
    static constexpr const char* LaunchOptionsLocationKey = "UIApplicationLaunchOptionsLocationKey";
    static constexpr const char* LaunchOptionsNewsstandDownloadsKey =
        "UIApplicationLaunchOptionsNewsstandDownloadsKey";
    // ---- open-URL option keys
    static constexpr const char* OpenURLOptionsSourceApplicationKey =
        "UIApplicationOpenURLOptionsSourceApplicationKey";
    static constexpr const char* OpenURLOptionsAnnotationKey = "UIApplicationOpenURLOptionsAnnotationKey";
    static constexpr const char* OpenURLOptionUniversalLinksOnly =
        "UIApplicationOpenURLOptionUniversalLinksOnly";

    // ---- delegate and lifecycle (hosts call these)
    std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
    // will/didFinishLaunching with the options, then the app becomes active. Returns the
    // delegate's answer.
    bool launch(const foundation::Dictionary& launchOptions = {});
    bool isLaunched() const { return m_launched; }
    ApplicationState applicationState() const { return m_state; }
    void becomeActive();    // Inactive → Active
    void resignActive();    // Active → Inactive
    void enterBackground(); // resigns first when active
    void enterForeground(); // Background → Inactive (call becomeActive after)
    void terminate();
    void receiveMemoryWarning();
    // A URL handed to the app from outside (deep link). Returns the delegate's answer.
    bool deliverOpenURL(const std::string& url, const foundation::Dictionary& options = {});
    void handleEventsForBackgroundURLSession(const std::string& identifier, std::function<void()> completion);

    // ---- windows
    Window* keyWindow() const { return m_keyWindow; }
    const std::vector<Window*>& windows() const { return m_windows; }

    // ---- opening URLs outward
    // Schemes of installed apps ("instagram", "fbapi"); http and https always open.
    void registerInstalledScheme(const std::string& scheme);
    void unregisterInstalledScheme(const std::string& scheme);
    bool canOpenURL(const std::string& url) const;
    // Records the URL; an http(s) URL is also handed to the host's opener when set.
    // `completion(success)` runs on the next turn.
    void openURL(const std::string& url, const foundation::Dictionary& options = {},
                 std::function<void(bool)> completion = {});
    const std::vector<std::string>& openedURLs() const { return m_openedURLs; }
    void setExternalURLOpener(std::function<bool(const std::string&)> opener) {
        m_opener = std::move(opener);
    }
    // Told of every URL that was opened outward (the headless host keeps a log of them).
    void setOutwardURLRecorder(std::function<void(const std::string&)> recorder) {
        m_outwardRecorder = std::move(recorder);
    }

    // The address of the app's page in the system settings. Nothing here can open it, so
    // canOpenURL answers false and "Settings" buttons do nothing.
    static constexpr const char* OpenSettingsURLString = "app-settings:";

    // ---- notification permission: no push service exists here, so the request is only
    // recorded (badge 1, sound 2, alert 4, as the platform numbers them).
    void registerUserNotificationSettings(unsigned types);
    void registerForRemoteNotifications();
    unsigned registeredNotificationTypes() const { return m_notificationTypes; }
    int remoteNotificationRegistrations() const { return m_remoteRegistrations; }

    // ---- interaction block: touches are dropped while the count is above zero
    void beginIgnoringInteractionEvents();
    void endIgnoringInteractionEvents();
    bool isIgnoringInteractionEvents() const { return m_ignoreCount > 0; }

    // ---- the user's preferred text size (a device setting the host or a test sets; large
    // by default). A change posts ContentSizeCategoryDidChangeNotification.
    ContentSizeCategory preferredContentSizeCategory() const { return m_contentSizeCategory; }
    void setPreferredContentSizeCategory(ContentSizeCategory category);

    // ---- status bar, badge, idle timer
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden) { m_statusBarHidden = hidden; }
    bool idleTimerDisabled = false;
    long applicationIconBadgeNumber = 0;
    bool networkActivityIndicatorVisible = false;

    // ---- on-screen keyboard (Keyboard.h): shown while a text input is first responder.
    // Posts will-show and did-show (or will-hide and did-hide) when `wanted` changes it.
    void keyboardFollowsFirstResponder(bool wanted);
    bool isKeyboardShown() const { return m_keyboardShown; }
    // Marks the keyboard closed without announcing it (its text input is being destroyed).
    static void forgetKeyboard();

    // Back to a fresh, unlaunched application (tests).
    void resetForTesting();

private:
    friend class Window;
    Application() = default;
    void registerWindow(Window* w);
    void unregisterWindow(Window* w);
    void setKeyWindow(Window* w) { m_keyWindow = w; }
    void post(const char* name);

    std::shared_ptr<ApplicationDelegate> m_delegate;
    ApplicationState m_state = ApplicationState::Inactive;
    bool m_launched = false;
    Window* m_keyWindow = nullptr;
    std::vector<Window*> m_windows;
    std::set<std::string> m_schemes;
    std::vector<std::string> m_openedURLs;
    std::function<bool(const std::string&)> m_opener;
    std::function<void(const std::string&)> m_outwardRecorder;
    int m_ignoreCount = 0;
    unsigned m_notificationTypes = 0;
    int m_remoteRegistrations = 0;
    bool m_statusBarHidden = false;
    bool m_keyboardShown = false;
    ContentSizeCategory m_contentSizeCategory = ContentSizeCategory::Large;
};

} // namespace platform::ui
