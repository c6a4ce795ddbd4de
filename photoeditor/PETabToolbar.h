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

// The curves panel's tabs: each channel's pill in the channel's colour; the selected title
// is white, and the selected "RGB" reads as a red, a green and a blue letter.
class CurveToneTabToolbar : public PETabToolbar {
public:
    using PETabToolbar::PETabToolbar;
    std::string className() const override { return "CurveToneTabToolbar"; }
    platform::ui::Color getSelectorBackgroundColorForToolIndex(long index) const override;
    std::optional<platform::ui::AttributedString>
    getToolTitleAttributedTextForSelectedStateForToolIndex(long index,
                                                           platform::ui::Button& button) const override;
    platform::ui::AttributedString getAttributedTextForRgbButton(platform::ui::Button& button) const;
    platform::ui::AttributedString getAttributedTextForCommonButton(platform::ui::Button& button) const;
};

// The vignette panel's tabs: 20 points apart (25 on a tablet).
class VignetteTabToolbar : public PETabToolbar {
public:
    using PETabToolbar::PETabToolbar;
    std::string className() const override { return "VignetteTabToolbar"; }
    double getSpaceBetweenTools() const override;
};

} // namespace tintora
