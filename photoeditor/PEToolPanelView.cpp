#include "photoeditor/PEToolPanelView.h"

#include "routing/DeviceDetector.h"
#include "ui/ImageEffects.h"
#include "ui/VRNColor.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"

#include <cstdio>

namespace tintora {

namespace ui = platform::ui;

std::shared_ptr<PEToolPanelView> PEToolPanelView::createInView(const ui::ViewPtr& host,
                                                               const std::vector<std::string>& titles,
                                                               const std::string& identifier,
                                                               std::shared_ptr<PETabToolbar> toolbar) {
    auto panel = ui::make<PEToolPanelView>(host ? host->bounds() : ui::Rect());
    panel->accessibilityIdentifier = identifier;
    panel->setBackgroundColor(ui::Color(0.06, 0.06, 0.06, 1));
    panel->tabToolBar = toolbar ? std::move(toolbar) : VRNTabToolbar::initWithToolInfo<PETabToolbar>(titles);
    panel->tabToolBar->setCustomDelegate(std::static_pointer_cast<VRNTabToolbarDelegate>(panel));
    panel->addSubview(panel->tabToolBar);
    panel->btnReset = ui::Button::create(ui::ButtonType::Custom);
    panel->btnReset->setTitle("Reset");
    panel->btnReset->setTitleColor(ui::Color::white());
    panel->btnReset->setFont(
        platform::graphics::Font::systemFont(13, platform::graphics::FontWeight::Semibold));
    panel->btnReset->accessibilityIdentifier = identifier + "Reset";
    std::weak_ptr<PEToolPanelView> weak = panel;
    panel->btnReset->addTarget(
        [weak](ui::Control&) {
            if (auto p = weak.lock())
                if (p->onReset) p->onReset();
        },
        ui::ControlEventTouchUpInside);
    panel->addSubview(panel->btnReset);
    if (host) host->addSubview(panel);
    panel->tabToolBar->selectDefaultTool(0);
    return panel;
}

ui::Color CurveToneTabToolbar::getSelectorBackgroundColorForToolIndex(long index) const {
    static const char* const kChannelColours[] = {"FFFFFF", "F44336", "4CAF50", "03A9f4"};
    if (index < 0 || index > 3) return ui::Color::white();
    return VRNColor::colorWithHexaValue(kChannelColours[index], 1.0);
}

double VignetteTabToolbar::getSpaceBetweenTools() const {
    return DeviceDetector::isIPad() ? 25 : 20;
}

void PEToolPanelView::addSlider(double minimum, double maximum, const std::string& identifier) {
    valueLabel = ui::Label::create("0");
    valueLabel->setTextColor(ui::Color::white());
    valueLabel->setFont(platform::graphics::Font::systemFont(13));
    valueLabel->setTextAlignment(ui::TextAlignment::Center);
    valueLabel->accessibilityIdentifier = identifier + "Value";
    addSubview(valueLabel);
    slider = ui::Slider::create();
    slider->setMinimumValue(minimum);
    slider->setMaximumValue(maximum);
    slider->setValue(0);
    slider->accessibilityIdentifier = identifier;
    auto thumb = ImageEffects::vrn_imageWithName("PE_seekbar_control", platform::foundation::Bundle::main());
    slider->setThumbImage(thumb, ui::ControlStateNormal);
    slider->setThumbImage(thumb, ui::ControlStateHighlighted);
    std::weak_ptr<PEToolPanelView> weak = std::static_pointer_cast<PEToolPanelView>(shared_from_this());
    slider->addTarget(
        [weak](ui::Control&) {
            if (auto p = weak.lock())
                if (p->onSlider) p->onSlider(p->slider->value());
        },
        ui::ControlEventValueChanged);
    addSubview(slider);
    setNeedsLayout();
}

void PEToolPanelView::showSliderPosition(double position) {
    if (!slider) return;
    slider->setValue(position);
    char text[32];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(position));
    valueLabel->setText(text);
}

void PEToolPanelView::layoutSubviews() {
    const double w = bounds().width();
    if (slider) {
        // Tabs across the top; slider, value and Reset on the row below, as in the tune panel.
        tabToolBar->updateToolBarSize(std::max(1.0, w), 40);
        tabToolBar->setFrame(ui::Rect(0, 4, std::max(1.0, w), 40));
        slider->setFrame(ui::Rect(16, 52, std::max(1.0, w - 16 - 56 - 44), 31));
        valueLabel->setFrame(ui::Rect(w - 100, 52, 40, 31));
        btnReset->setFrame(ui::Rect(w - 58, 52, 52, 31));
    } else {
        tabToolBar->updateToolBarSize(std::max(1.0, w - 70), 40);
        tabToolBar->setFrame(ui::Rect(0, 8, std::max(1.0, w - 70), 40));
        btnReset->setFrame(ui::Rect(w - 64, 10, 56, 36));
    }
    tabToolBar->changeSelectionToDefaultTool(selectedType);
}

void PEToolPanelView::tabToolPressed(long index) {
    selectedType = index;
    if (onTab) onTab(index);
}

} // namespace tintora
