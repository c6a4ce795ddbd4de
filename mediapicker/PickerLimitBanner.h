#pragma once
// The limit banner: slides in from the top, rests, and slides out again. Showing it again
// while it is in or on its way out starts it over; a slide-out that a new show overtook
// does not hide it. The screen owns the banner and its views; the banner tells it when it
// starts to show and after it has gone (`Hooks`).

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace mediapicker {

class PickerLimitBanner : public std::enable_shared_from_this<PickerLimitBanner> {
public:
    struct Hooks {
        // true as the banner starts to slide in, false once it slid out.
        std::function<void(bool)> showing;
        // The label's resting text, set back once the banner is gone.
        std::function<std::string()> restingText;
    };

    PickerLimitBanner(std::weak_ptr<platform::ui::View> host, std::weak_ptr<platform::ui::View> banner,
                      std::weak_ptr<platform::ui::Label> label, Hooks hooks);

    void show();
    void hide();
    // The screen goes away: the banner is hidden at once and nothing pending runs.
    void stop();

    // Hides the banner after it rested.
    std::shared_ptr<platform::foundation::Timer> timer;

private:
    std::weak_ptr<platform::ui::View> m_host;
    std::weak_ptr<platform::ui::View> m_banner;
    std::weak_ptr<platform::ui::Label> m_label;
    Hooks m_hooks;
    std::uint64_t m_generation = 0;
    bool m_showing = false;
};

} // namespace mediapicker
