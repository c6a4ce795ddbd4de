#pragma once
// A label showing a playback time: "mm:ss" below an hour, "hh:mm:ss" from an hour on.

#include "platform/ui/Label.h"

#include <string>

namespace tintora {

class VRPlayerTimeLabel : public platform::ui::Label {
public:
    using Label::Label;
    static std::shared_ptr<VRPlayerTimeLabel> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<VRPlayerTimeLabel>(frame);
    }
    std::string className() const override { return "VRPlayerTimeLabel"; }

    void updateTimeLabel(long seconds);
    static std::string formattedTime(long seconds);
};

} // namespace tintora
