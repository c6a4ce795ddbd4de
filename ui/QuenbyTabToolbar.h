/*
 * Restyles the base toolbar only by overriding the getters for its colours, fonts and spacing, and
 * adds no state of its own.
 */
#pragma once
// The light tab bar: clear background, white pill, grey and black titles in the system font.

#include "ui/VRNTabToolbar.h"

namespace tintora {

class QuenbyTabToolbar : public VRNTabToolbar {
public:
    using VRNTabToolbar::VRNTabToolbar;
    std::string className() const override { return "QuenbyTabToolbar"; }
    // Clear lets whatever lies behind the bar show through.
    platform::ui::Color getMainBackgroundColor() const override { return platform::ui::Color::clear(); }
    platform::ui::Color getSelectorBackgroundColor() const override { return platform::ui::Color::white(); }
    platform::ui::Color getToolTitleColorForNormalState() const override {
        // Equal components of 0.5 give a neutral mid grey, lighter than the black of the selected
        // title.
        return platform::ui::Color(0.5, 0.5, 0.5);
    }
    platform::ui::Color getToolTitleColorForSelectedState() const override {
        return platform::ui::Color::black();
    }
    platform::graphics::Font getToolTitleFont() const override;
    platform::graphics::Font getToolTitleSelectionFont() const override;
    double getSpaceBetweenTools() const override { return 20; }
};

} // namespace tintora
