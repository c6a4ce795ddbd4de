#pragma once
// What the settings list asks of its screen.

#include "platform/graphics/Geometry.h"

#include <optional>
#include <string>

namespace tintora {

class SettingTableViewDelegate {
public:
    virtual ~SettingTableViewDelegate() = default;
    virtual void openWebPage(const std::string& url) = 0;
    // `sourceRect` is the share row's anchor, in the list's screen coordinates.
    virtual void shareApp(std::optional<platform::graphics::Rect> sourceRect) = 0;
    virtual void sendFeedbackMail() = 0;
};

} // namespace tintora
