#pragma once
// The app's delegate: told of launch, URLs opened in the app and lifecycle changes.
// Every method has the platform's default.

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {

class Application;
class Window;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationWillFinishLaunchingWithOptions(Application& app,
                                                           const foundation::Dictionary& options) {
        (void)app;
        (void)options;
        return true;
    }
    virtual bool applicationDidFinishLaunchingWithOptions(Application& app,
                                                          const foundation::Dictionary& options) {
        (void)app;
        (void)options;
        return true;
    }
    // A URL handed to the app (deep link, another app). Options carry keys such as
    // Application::OpenURLOptionsSourceApplicationKey.
    virtual bool applicationOpenURLOptions(Application& app, const std::string& url,
                                           const foundation::Dictionary& options) {
        (void)app;
        (void)url;
        (void)options;
        return false;
    }
    // The older form with the source application and an annotation.
    virtual bool applicationOpenURLSourceApplicationAnnotation(Application& app, const std::string& url,
                                                               const std::string& sourceApplication,
                                                               const foundation::Value& annotation) {
        (void)app;
        (void)url;
        (void)sourceApplication;
        (void)annotation;
        return false;
    }
    virtual void applicationDidBecomeActive(Application& app) { (void)app; }
    virtual void applicationWillResignActive(Application& app) { (void)app; }
    virtual void applicationDidEnterBackground(Application& app) { (void)app; }
    virtual void applicationWillEnterForeground(Application& app) { (void)app; }
    virtual void applicationWillTerminate(Application& app) { (void)app; }
    virtual void applicationDidReceiveMemoryWarning(Application& app) { (void)app; }
    virtual void applicationHandleEventsForBackgroundURLSessionCompletionHandler(
        Application& app, const std::string& identifier, std::function<void()> completionHandler) {
        (void)app;
        (void)identifier;
        if (completionHandler) completionHandler();
    }

    // The delegate's window (the app's one window).
    std::shared_ptr<Window> window;
};

} // namespace platform::ui
