#include "app/VRNDeeplink.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"

namespace tintora {

VRNDeeplink& VRNDeeplink::sharedVRNDeeplink() {
    static VRNDeeplink instance;
    return instance;
}

void VRNDeeplink::requestToOpenURL(const std::string& url, platform::ui::Window*) {
    m_urls.push_back(url);
    // Only the scheme and host reach the log: the rest of a link may carry user data.
    auto parsed = platform::foundation::URL::parse(url);
    std::string shown = parsed ? parsed->scheme() + "://" + parsed->host() : std::string("(unreadable link)");
    platform::foundation::log::info("Deep link requested: " + shown);
}

} // namespace tintora
