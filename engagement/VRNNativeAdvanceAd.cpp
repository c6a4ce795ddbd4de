/*
 * Builds the settings of a native ad: the parent screen, the ad view and the ad unit identifier.
 * Views come from factories registered by name in a map shared by the whole process and guarded by
 * a mutex. The name is looked up while the setting is built, so its factory must be registered
 * before that.
 */
#include "engagement/VRNNativeAdvanceAd.h"

#include "engagement/AnalyticConfig.h"
#include "platform/services/BuildSettings.h"

#include <map>
#include <mutex>

namespace tintora {

namespace svc = platform::services;

namespace {
std::mutex& adViewNibMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, VRNNativeAdvanceAd::AdViewFactory>& adViewNibs() {
    // Created on first use, so registration also works during static initialization.
    static std::map<std::string, VRNNativeAdvanceAd::AdViewFactory> nibs;
    return nibs;
}
} // namespace

void VRNNativeAdvanceAd::registerAdViewNib(const std::string& nibName, AdViewFactory factory) {
    std::lock_guard lock(adViewNibMutex());
    // Registering a name again replaces its factory.
    adViewNibs()[nibName] = std::move(factory);
}

std::shared_ptr<svc::NativeAdView> VRNNativeAdvanceAd::getNAdViewForNibName(const std::string& nibName) {
    // Copied under the lock but called after its release, so a factory may itself use the registry
    // without deadlocking.
    AdViewFactory factory;
    if (!nibName.empty()) {
        std::lock_guard lock(adViewNibMutex());
        auto it = adViewNibs().find(nibName);
        if (it != adViewNibs().end()) factory = it->second;
    }
    std::shared_ptr<svc::NativeAdView> view = factory ? factory() : nullptr;
    // An unknown name and a factory that returns null both end in a plain view.
    return view ? view : svc::NativeAdView::create();
}

std::shared_ptr<VRNNativeAdvanceAd>
VRNNativeAdvanceAd::iniWithParentVC(const std::shared_ptr<platform::ui::ViewController>& parent,
                                    const std::string& adViewNibName) {
    auto setting = std::make_shared<VRNNativeAdvanceAd>();
    setting->vcParent = parent;
    setting->nativeAdView = getNAdViewForNibName(adViewNibName);
    const bool testBuild = AnalyticConfig::isTestFlightMode() || AnalyticConfig::isSimulatorMode();
    setting->strNAdID = svc::BuildSettings::shared().string(
        testBuild ? svc::BuildSettings::kNativeTestAdUnitID : svc::BuildSettings::kNativeAdUnitID);
    return setting;
}

std::shared_ptr<VRNNativeAdvanceAd>
VRNNativeAdvanceAd::iniWithParentVC(const std::shared_ptr<platform::ui::ViewController>& parent) {
    return iniWithParentVC(parent, std::string());
}

} // namespace tintora
