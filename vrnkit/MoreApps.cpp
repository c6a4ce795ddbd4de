/*
 * Shows the screen made by the fallback factory and starts filling it when a loader is set.
 */
#include "vrnkit/MoreApps.h"

namespace vrnkit {

void MoreApps::presentOn(platform::ui::ViewController* presenter, std::function<void(bool)> completion) {
    if (!presenter || !isComponentEnabled()) {
        if (completion) completion(false);
        return;
    }
    auto screen = m_fallback();
    if (!screen) {
        if (completion) completion(false);
        return;
    }
    // The load result is ignored: completion's true means the screen was presented, not that the
    // list loaded.
    if (m_loader) m_loader(*screen, m_artistPath, [](bool, const std::string&) {});
    presenter->presentViewController(screen, true, [completion] {
        if (completion) completion(true);
    });
}

} // namespace vrnkit
