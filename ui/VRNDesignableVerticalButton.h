#pragma once
// A designable button that stacks its image above its title with a gap.

#include "ui/VRNDesignableButton.h"

namespace tintora {

class VRNDesignableVerticalButton : public VRNDesignableButton {
public:
    using VRNDesignableButton::VRNDesignableButton;
    static std::shared_ptr<VRNDesignableVerticalButton> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<VRNDesignableVerticalButton>(frame, platform::ui::ButtonType::Custom);
    }
    std::string className() const override { return "VRNDesignableVerticalButton"; }

    double centerVertically() const { return m_gap; }
    // Set after the image and the title: it works from their current frames.
    void setCenterVertically(double gap);

private:
    double m_gap = 0;
};

} // namespace tintora
