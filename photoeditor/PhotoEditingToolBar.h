#pragma once
// The photo editor's tool bar: the seven tools from its packaged lists, sorted by order,
// over a dark blur, with no border line and no pop on tap.

#include "ui/VRToolBar.h"

namespace tintora {

class PhotoEditingToolBar : public VRToolBar {
public:
    using VRToolBar::VRToolBar;
    std::string className() const override { return "PhotoEditingToolBar"; }
    std::string getSettingInfoJsonFilename() const override { return "PhotoEditingToolBarSettingInfo"; }
    std::string getAllToolsInfoJsonFilename() const override { return "PhotoEditingToolBarAllToolsInfo"; }
    bool shouldSortToolsByOrder() const override { return true; }
    platform::ui::Color getUpperBorderlineColor() const override { return platform::ui::Color::clear(); }
    platform::ui::BlurEffectStyle getBlurEffectStyle() const override {
        return platform::ui::BlurEffectStyle::Dark;
    }
    double getTransformMaxValue() const override { return 1; }
};

} // namespace tintora
