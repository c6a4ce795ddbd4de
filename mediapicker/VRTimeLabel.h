#pragma once
// A label showing a duration: "mm:ss" below an hour, "hh:mm:ss" from an hour on.

#include "platform/ui/Label.h"

#include <cstdint>
#include <string>

namespace mediapicker {

class VRTimeLabel : public platform::ui::Label {
public:
    using Label::Label;
    static std::shared_ptr<VRTimeLabel> create() { return platform::ui::make<VRTimeLabel>(); }
    std::string className() const override { return "VRTimeLabel"; }
    bool bHour = false;
    void updateTimeLabel(std::int32_t seconds) { setText(timeText(seconds)); }
    static std::string timeText(std::int32_t seconds);
};

} // namespace mediapicker
