#pragma once
// The action component that shows the maker's list of apps: the app's own more-apps
// screen (the fallback factory), loaded with the store lookup path.

#include "platform/ui/ViewController.h"

#include <functional>
#include <string>

namespace vrnkit {

class MoreApps {
public:
    using Fallback = std::function<platform::ui::ViewControllerPtr()>;
    // Loads the lookup path into the screen and calls back with (loaded, error text).
    using LoadAppsWithPath = std::function<void(platform::ui::ViewController& screen, const std::string& path,
                                                std::function<void(bool, const std::string&)> done)>;

    MoreApps(std::string placementTag, Fallback fallback)
        : m_placementTag(std::move(placementTag)), m_fallback(std::move(fallback)) {}

    void setArtistID(std::string lookupPath) { m_artistPath = std::move(lookupPath); }
    void setLoadAppsWithPathAndCompletionBlock(LoadAppsWithPath loader) { m_loader = std::move(loader); }
    // Enabled once it knows what to show.
    bool isComponentEnabled() const { return m_fallback != nullptr && !m_artistPath.empty(); }
    void presentOn(platform::ui::ViewController* presenter, std::function<void(bool)> completion = {});

    const std::string& placementTag() const { return m_placementTag; }
    const std::string& artistPath() const { return m_artistPath; }

private:
    std::string m_placementTag;
    Fallback m_fallback;
    std::string m_artistPath;
    LoadAppsWithPath m_loader;
};

} // namespace vrnkit
