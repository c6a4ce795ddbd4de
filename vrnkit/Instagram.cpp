/*
 * Hands an image file to another app by building a URL that carries its path and asking the system
 * to open it.
 */
#include "vrnkit/Instagram.h"

#include "platform/foundation/URL.h"
#include "platform/ui/Application.h"

namespace vrnkit {

bool Instagram::isComponentEnabled() const {
    return platform::ui::Application::shared().canOpenURL(kAppURL);
}

// Encoding for a query item keeps characters such as "&" in a path from ending the value early.
std::string Instagram::handOffURL() const {
    return std::string(kLibraryURL) + "?AssetPath=" +
           platform::foundation::URL::percentEncode(m_file.string(),
                                                    platform::foundation::URL::Part::QueryItem);
}

void Instagram::presentOn(platform::ui::ViewController* presenter,
                          std::function<void(bool success)> completion) {
    (void)presenter; // the other app comes over the whole screen
    if (m_file.empty()) {
        if (completion) completion(false);
        return;
    }
    // The wrapper is needed because calling an empty std::function throws.
    platform::ui::Application::shared().openURL(handOffURL(), {}, [completion](bool success) {
        if (completion) completion(success);
    });
}

} // namespace vrnkit
