#pragma once
// The crop tool's tab bar of ratio titles: clear background, white pill, 20 points between
// titles, grey titles in the 13-point system font in both states.

#include "ui/VRNTabToolbar.h"

namespace tintora {

class DZTabToolBar : public VRNTabToolbar {
public:
    using VRNTabToolbar::VRNTabToolbar;
    std::string className() const override { return "DZTabToolBar"; }
    platform::ui::Color getMainBackgroundColor() const override { return platform::ui::Color::clear(); }
    platform::ui::Color getSelectorBackgroundColor() const override { return platform::ui::Color::white(); }
    platform::ui::Color getToolTitleColorForNormalState() const override;
    platform::ui::Color getToolTitleColorForSelectedState() const override;
    platform::graphics::Font getToolTitleFont() const override;
    platform::graphics::Font getToolTitleSelectionFont() const override;
    double getSpaceBetweenTools() const override { return 20; }
};

} // namespace tintora
