/*
 * Runs the way out of an editor, with an interstitial first when the remote configuration allows
 * one for placement 0; the ad unit comes from the build settings, and the callback ignores whether
 * an ad was shown.
 */
#include "routing/EditorExit.h"

#include "engagement/InterstitialManager.h"
#include "engagement/RemoteConfigManager.h"

#include "platform/services/BuildSettings.h"

namespace tintora {

void EditorExit::backToMenu(std::function<void()> leave) {
    if (!leave) return;
    if (!RemoteConfigManager::sharedInstance().shouldShowFullScreenAdForPlacement(0)) {
        leave();
        return;
    }
    const std::string unit =
        platform::services::BuildSettings::shared()
            .value(platform::services::BuildSettings::kInterstitialAdUnitIDs)["EditorBackToMenu"]
            .toString();
    InterstitialManager::sharedInstance().showPreloadedInterstitialForAdUnitID(
        unit, [leave = std::move(leave)](bool) { leave(); });
}

} // namespace tintora
