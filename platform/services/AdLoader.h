#pragma once
// Loads native ads for one unit. Each loadRequest answers the delegate on the main queue
// after the unit's fill delay: a native ad built from the configured test assets, or an
// error; then adLoaderDidFinishLoading.

#include "platform/services/AdLoaderDelegate.h"
#include "platform/services/AdRequest.h"
#include "platform/services/NativeAdAssets.h"

#include <memory>
#include <mutex>
#include <string>

namespace platform::services {

class AdLoader : public std::enable_shared_from_this<AdLoader> {
public:
    struct VideoOptions {
        bool startMuted = true;
        bool customControlsRequested = false;
    };

    static std::shared_ptr<AdLoader> create(std::string adUnitID, VideoOptions options) {
        return std::shared_ptr<AdLoader>(new AdLoader(std::move(adUnitID), options));
    }
    static std::shared_ptr<AdLoader> create(std::string adUnitID) {
        return create(std::move(adUnitID), VideoOptions());
    }

    // Host and test setting: the assets of every native ad served from now on.
    static void setTestAssets(NativeAdAssets assets);
    static NativeAdAssets testAssets();

    std::weak_ptr<AdLoaderDelegate> delegate;

    const std::string& adUnitID() const { return m_adUnitID; }
    const VideoOptions& videoOptions() const { return m_options; }
    bool isLoading() const { return m_loading; }
    void loadRequest(const AdRequest& request);

private:
    AdLoader(std::string adUnitID, VideoOptions options)
        : m_adUnitID(std::move(adUnitID)), m_options(options) {}
    std::string m_adUnitID;
    VideoOptions m_options;
    bool m_loading = false;
};

} // namespace platform::services
