#pragma once
// The tab bar of the photo editor's tool panels: clear background, a white pill behind the
// selected title, half-transparent white titles turning black when selected, 13-point
// system font, 15 points between tabs.

#include "ui/VRNTabToolbar.h"

namespace tintora {

class PETabToolbar : public VRNTabToolbar {
public:
    using VRNTabToolbar::VRNTabToolbar;
    std::string className() const override { return "PETabToolbar"; }
    platform::ui::Color getMainBackgroundColor() const override { return platform::ui::Color::clear(); }
    platform::ui::Color getSelectorBackgroundColor() const override { return platform::ui::Color::white(); }
    double getSpaceBetweenTools() const override { return 15; }
    platform::ui::Color getToolTitleColorForNormalState() const override {
        return platform::ui::Color::white(1, 0.5);
    }
    platform::ui::Color getToolTitleColorForSelectedState() const override {
        return platform::ui::Color::black();
    }
    platform::graphics::Font getToolTitleFont() const override {
        return platform::graphics::Font::systemFont(13);
    }
    platform::graphics::Font getToolTitleSelectionFont() const override {
        return platform::graphics::Font::systemFont(13);
    }
};

} // namespace tintora
