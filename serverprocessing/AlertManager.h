#pragma once
// The text-to-image screen's two system alerts: the question before leaving, and the notice
// that the service refused the prompt's words.

#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace tintora {

class AlertManager {
public:
    AlertManager() = delete;
    static constexpr const char* kKeywordPolicyMessage =
        "Some keywords you use is detected to be against our Community Guidelines & NSFW Policy";

    static std::shared_ptr<platform::ui::AlertController>
    showDiscardEditsAlert(platform::ui::ViewController& on, std::function<void(bool discard)> onDiscard);
    static std::shared_ptr<platform::ui::AlertController>
    showKeywordPolicyAlert(platform::ui::ViewController& on, std::function<void()> onOk = {});
};

} // namespace tintora
