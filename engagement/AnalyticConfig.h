#pragma once
// Start-up configuration of the hosted app services (analytics, database, remote
// configuration) and of the social-network kit, and the build-kind tests that choose
// test settings elsewhere.

#include "platform/foundation/Value.h"

#include <string>

namespace platform::ui {
class Application;
}

namespace tintora {

class AnalyticConfig {
public:
    AnalyticConfig() = delete;

    static constexpr const char* kDevOptionsFile = "GoogleService-Info-Dev";
    static constexpr const char* kProdOptionsFile = "GoogleService-Info-Prod";

    static void configFacebookWithApplication(platform::ui::Application& app,
                                              const platform::foundation::Dictionary& launchOptions);
    static void configFirebase();
    static void configTwitter();
    static void applicationDidBecomeActive(platform::ui::Application& app);
    static bool application(platform::ui::Application& app, const std::string& url,
                            const std::string& sourceApplication,
                            const platform::foundation::Value& annotation);

    // True when the store receipt is a sandbox receipt (a test-flight or development install).
    static bool isTestFlightMode();
    // A build-time switch, off in release builds.
    static bool isSimulatorMode();

    // Where the store receipt would be; empty means no receipt. Hosts and tests set it.
    static void setAppStoreReceiptURL(const std::string& url);
    static void setSimulatorMode(bool on);
    // The options file chosen by the last configFirebase ("" before).
    static std::string configuredOptionsFile();
};

} // namespace tintora
