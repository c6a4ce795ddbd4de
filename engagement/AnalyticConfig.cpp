/*
 * Chooses the analytics options file for the running build and starts the analytics sink with it;
 * the social kit is started separately from build settings. The choice rests on two process-wide
 * inputs, the receipt URL and the simulator switch, so both must be set before configFirebase
 * runs: a later change does not reconfigure the sink. The two strings share one mutex, while the
 * switch is atomic and is read without it.
 */
#include "engagement/AnalyticConfig.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/services/AnalyticsSink.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/SocialKit.h"

#include <atomic>
#include <mutex>

#ifndef TINTORA_SIMULATOR_MODE
#define TINTORA_SIMULATOR_MODE 0
#endif

namespace tintora {

namespace {
std::mutex g_mutex;
std::string g_receiptURL;
std::string g_optionsFile;
std::atomic<bool> g_simulator{TINTORA_SIMULATOR_MODE != 0};
} // namespace

void AnalyticConfig::configFacebookWithApplication(platform::ui::Application&,
                                                   const platform::foundation::Dictionary&) {}

void AnalyticConfig::configFirebase() {
    const char* name = (isTestFlightMode() || isSimulatorMode()) ? kDevOptionsFile : kProdOptionsFile;
    std::string path = platform::foundation::Bundle::main().pathForResource(name, "plist");
    {
        // Taken only after isTestFlightMode has released the same mutex, which is not recursive,
        // and let go before the sink is called.
        std::lock_guard lock(g_mutex);
        g_optionsFile = name;
    }
    // The options file is packaged with the app; a missing one still leaves analytics on.
    platform::services::AnalyticsSink::shared().configure(path.empty() ? std::string(name) + ".plist" : path);
}

void AnalyticConfig::configTwitter() {
    auto& settings = platform::services::BuildSettings::shared();
    platform::services::SocialKit::sharedInstance().start(
        settings.string(platform::services::BuildSettings::kSocialConsumerKey),
        settings.string(platform::services::BuildSettings::kSocialConsumerSecret));
}

void AnalyticConfig::applicationDidBecomeActive(platform::ui::Application&) {}

bool AnalyticConfig::application(platform::ui::Application&, const std::string&, const std::string&,
                                 const platform::foundation::Value&) {
    // The analytics stand-in keeps no deep-link attribution; the URL is accepted.
    return true;
}

bool AnalyticConfig::isTestFlightMode() {
    std::string url;
    {
        std::lock_guard lock(g_mutex);
        // The copy keeps the string work and the logging outside the lock.
        url = g_receiptURL;
    }
    // Only the last path component is compared, and exactly: "/a/b/sandboxReceipt" passes and
    // "/a/b/receipt" does not. A URL without a slash is compared whole, so an empty one gives
    // false.
    auto slash = url.find_last_of('/');
    std::string last = slash == std::string::npos ? url : url.substr(slash + 1);
    bool testFlight = last == "sandboxReceipt";
    if (testFlight) platform::foundation::log::info("TestFlight Mode");
    return testFlight;
}

bool AnalyticConfig::isSimulatorMode() {
    return g_simulator.load();
}

void AnalyticConfig::setAppStoreReceiptURL(const std::string& url) {
    std::lock_guard lock(g_mutex);
    g_receiptURL = url;
}

void AnalyticConfig::setSimulatorMode(bool on) {
    g_simulator = on;
}

std::string AnalyticConfig::configuredOptionsFile() {
    std::lock_guard lock(g_mutex);
    return g_optionsFile;
}

} // namespace tintora
