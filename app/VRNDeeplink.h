#pragma once
// The deep-link router. This form only records and logs the URL it is asked to open; the
// routing of the app's own links comes with the deep-link screens.

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Window;
}

namespace tintora {

class VRNDeeplink {
public:
    static VRNDeeplink& sharedVRNDeeplink();

    void requestToOpenURL(const std::string& url, platform::ui::Window* window);
    const std::vector<std::string>& requestedURLs() const { return m_urls; }
    void reset() { m_urls.clear(); }

private:
    std::vector<std::string> m_urls;
};

} // namespace tintora
