#pragma once
// The recolour algorithm tabs ("Multiply", "Replace"): a tab bar with the editor's look.

#include "ui/VRNTabToolbar.h"

namespace tintora {

class TNRecolorToolbar : public VRNTabToolbar {
public:
    using VRNTabToolbar::VRNTabToolbar;
    std::string className() const override { return "TNRecolorToolbar"; }

    platform::ui::Color getMainBackgroundColor() const override;
    platform::ui::Color getSelectorBackgroundColor() const override;
    double getSpaceBetweenTools() const override;
    platform::ui::Color getToolTitleColorForNormalState() const override;
    platform::ui::Color getToolTitleColorForSelectedState() const override;
    platform::graphics::Font getToolTitleFont() const override;
    platform::graphics::Font getToolTitleSelectionFont() const override;
};

} // namespace tintora
