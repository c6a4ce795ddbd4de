/*
 * Builds a tool panel, lays it out and colours the tabs of the curves bar. buildInView makes the
 * tab bar and Reset, and addSlider adds the slider row for panels that want one; layoutSubviews
 * chooses between two layouts by whether the slider exists. selectedType carries the chosen tab:
 * tabToolPressed records it, and each layout hands it back to the resized bar. Reset and slider
 * events arrive through weak pointers and end in virtual methods that do nothing in this class.
 */
#include "photoeditor/PEToolPanelView.h"

#include "device/DeviceDetector.h"
#include "ui/ImageEffects.h"
#include "ui/VRNColor.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"

#include <algorithm>
#include <cstdio>

namespace tintora {

namespace ui = platform::ui;

void PEToolPanelView::buildInView(const ui::ViewPtr& host, std::shared_ptr<PETabToolbar> toolbar,
                                  const std::string& identifier) {
    // A null host is accepted: the panel keeps the frame it has and is not attached to a parent.
    if (host) setFrame(ui::Rect(0, 0, host->bounds().width(), host->bounds().height()));
    accessibilityIdentifier = identifier;
    setBackgroundColor(ui::Color(0.06, 0.06, 0.06, 1));
    tabToolBar = std::move(toolbar);
    // shared_from_this needs the panel to be owned by a shared_ptr already, so buildInView can't
    // be called from a constructor. The delegate is set before the first tab is selected at the
    // end, so that the panel hears that press.
    tabToolBar->setCustomDelegate(std::static_pointer_cast<VRNTabToolbarDelegate>(
        std::static_pointer_cast<PEToolPanelView>(shared_from_this())));
    addSubview(tabToolBar);
    btnReset = ui::Button::create(ui::ButtonType::Custom);
    btnReset->setTitle("Reset");
    btnReset->setTitleColor(ui::Color::white());
    btnReset->setFont(platform::graphics::Font::systemFont(13, platform::graphics::FontWeight::Semibold));
    btnReset->accessibilityIdentifier = identifier + "Reset";
    // The panel owns the button and the button keeps this handler, so a strong pointer here would
    // form a cycle and the panel would never be freed.
    std::weak_ptr<PEToolPanelView> weak = std::static_pointer_cast<PEToolPanelView>(shared_from_this());
    btnReset->addTarget(
        [weak](ui::Control&) {
            if (auto p = weak.lock()) p->resetTouched();
        },
        ui::ControlEventTouchUpInside);
    addSubview(btnReset);
    if (host) host->addSubview(shared_from_this());
    tabToolBar->selectDefaultTool(selectedType);
}

ui::Color CurveToneTabToolbar::getSelectorBackgroundColorForToolIndex(long index) const {
    static const char* const kChannelColours[] = {"FFFFFF", "F44336", "4CAF50", "03A9f4"};
    // Keeps the table read in bounds; another channel needs both a new colour and a higher limit
    // here.
    if (index < 0 || index > 3) return ui::Color::white();
    return VRNColor::colorWithHexaValue(kChannelColours[index], 1.0);
}

std::optional<ui::AttributedString>
CurveToneTabToolbar::getToolTitleAttributedTextForSelectedStateForToolIndex(long index,
                                                                            ui::Button& button) const {
    return index == 0 ? getAttributedTextForRgbButton(button) : getAttributedTextForCommonButton(button);
}

ui::AttributedString CurveToneTabToolbar::getAttributedTextForRgbButton(ui::Button& button) const {
    auto text = button.attributedTitleForState(ui::ControlStateNormal);
    static const char* const kLetterColours[] = {"F44336", "4CAF50", "03A9f4"};
    // Colours three ranges of length one, at 0, 1 and 2, so the title needs at least three
    // characters.
    for (std::size_t i = 0; i < 3; ++i)
        text.addForegroundColor(VRNColor::colorWithHexaValue(kLetterColours[i], 1.0), i, 1);
    return text;
}

ui::AttributedString CurveToneTabToolbar::getAttributedTextForCommonButton(ui::Button& button) const {
    auto text = button.attributedTitleForState(ui::ControlStateNormal);
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes (binary 10xxxxxx). For
    // "é", bytes C3 A9, C3 & C0 is C0 and counts, while A9 & C0 is 80 and does not, giving length
    // 1.
    const auto length = static_cast<std::size_t>(
        std::count_if(text.string().begin(), text.string().end(), [](char c) { return (c & 0xC0) != 0x80; }));
    text.addForegroundColor(VRNColor::colorWithHexaValue("FFFFFF", 1.0), 0, length);
    return text;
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
    // One image serves both states, so the thumb looks the same while it is dragged.
    slider->setThumbImage(thumb, ui::ControlStateNormal);
    slider->setThumbImage(thumb, ui::ControlStateHighlighted);
    // Weak for the same reason as in buildInView: the panel owns the slider that keeps this
    // handler.
    std::weak_ptr<PEToolPanelView> weak = std::static_pointer_cast<PEToolPanelView>(shared_from_this());
    slider->addTarget(
        [weak](ui::Control&) {
            if (auto p = weak.lock()) p->sliderValueChanged(p->slider->value());
        },
        ui::ControlEventValueChanged);
    addSubview(slider);
    setNeedsLayout();
}

void PEToolPanelView::showSliderPosition(double position) {
    // Panels without a slider have no valueLabel either, so this also guards the label below.
    if (!slider) return;
    slider->setValue(position);
    char text[32];
    // The cast drops the fraction towards zero: 12.9 shows as 12 and -0.7 as 0.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(position));
    valueLabel->setText(text);
}

void PEToolPanelView::layoutSubviews() {
    const double w = bounds().width();
    if (slider) {
        // Tabs across the top; slider, value and Reset on the row below, as in the tune panel.
        placeTabToolBar(ui::Rect(0, 4, std::max(1.0, w), 40));
        // The three controls share the row without overlapping. At w = 375 the slider is 259 wide
        // and spans 16 to 275, the value 275 to 315 and Reset 317 to 369. The floor of 1 keeps the
        // width positive while the panel is narrow or not yet sized.
        slider->setFrame(ui::Rect(16, 52, std::max(1.0, w - 16 - 56 - 44), 31));
        valueLabel->setFrame(ui::Rect(w - 100, 52, 40, 31));
        btnReset->setFrame(ui::Rect(w - 58, 52, 52, 31));
        // Pressed again as a tap would: the panel hears it and shows the selected kind's value.
        tabToolBar->selectDefaultTool(selectedType);
    } else {
        // Without a slider, Reset shares the tabs' row: at w = 375 the tabs end at 305 and Reset
        // starts at 311.
        placeTabToolBar(ui::Rect(0, 8, std::max(1.0, w - 70), 40));
        btnReset->setFrame(ui::Rect(w - 64, 10, 56, 36));
        tabToolBar->changeSelectionToDefaultTool(selectedType);
    }
}

void PEToolPanelView::placeTabToolBar(const ui::Rect& area) {
    tabToolBar->updateToolBarSize(area.width(), area.height());
    tabToolBar->setFrame(area);
    tabToolBar->updateToolBarContentSize(area.width(), area.height());
}

void PEToolPanelView::tabToolPressed(long index) {
    // An override must keep this up to date, or the next layout selects the previous tab again.
    selectedType = index;
}

} // namespace tintora
