/*
 * Links the panel's tabs and slider to the brightness records. The selected tab's index is also
 * the record type, so choosing a tab shows that record's value times 100, and moving the slider
 * writes position / 100 back and then informs the delegate. Slider and record are refreshed
 * together through updateUiForVignetteValue.
 */
#include "photoeditor/VignetteView.h"

namespace tintora {

namespace ui = platform::ui;

std::shared_ptr<VignetteView> VignetteView::createInView(const ui::ViewPtr& host) {
    auto panel = ui::make<VignetteView>(ui::Rect());
    panel->buildInView(
        host, VRNTabToolbar::initWithToolInfo<VignetteTabToolbar>({"Outer Brightness", "Inner Brightness"}),
        "vignettePanel");
    // The slider has to be added before the refresh below, which positions it.
    panel->addSlider(-100, 100, "vignetteSlider");
    panel->updateUiForVignetteValue();
    return panel;
}

void VignetteView::commonInit() {
    brightnessArray.clear();
    for (std::int64_t type = 0; type < 2; ++type)
        brightnessArray.push_back(VignetteBrightness::initWithType(type, 0, -100, 100, ui::Rect()));
    selectedType = 0;
}

// Matches by type, not by index, so records may come in any order; with duplicates the first one
// wins. The pointer is valid only while brightnessArray holds the record.
VignetteBrightness* VignetteView::recordOfType(std::int64_t type) const {
    for (const auto& v : brightnessArray)
        if (v && v->type == type) return v.get();
    return nullptr;
}

void VignetteView::setVignetteBrightness(std::vector<std::shared_ptr<VignetteBrightness>> records) {
    brightnessArray = std::move(records);
    updateUiForVignetteValue();
}

double VignetteView::getBrightnessValueForType(std::int64_t type) const {
    const auto* r = recordOfType(type);
    return r ? r->value : 0;
}

void VignetteView::setBrightnessValueForType(std::int64_t type, double value) {
    if (auto* r = recordOfType(type)) r->value = value;
}

void VignetteView::tabToolPressed(long index) {
    handleSelectionForType(index);
}

void VignetteView::handleSelectionForType(long index) {
    selectedType = index;
    updateUiForVignetteValue();
}

void VignetteView::updateUiForVignetteValue() {
    showSliderPosition(getBrightnessValueForType(selectedType) * 100);
}

void VignetteView::onVigntetteSlideValueChanged(double position) {
    // Positions near the middle snap to no change.
    if (position > -2 && position < 2) position = 0;
    // A position of -35 is stored and reported as -0.35. One of 1.9 has become 0, while exactly 2
    // is kept as 0.02; the refresh then moves the slider to the snapped position.
    setBrightnessValueForType(selectedType, position / 100);
    updateUiForVignetteValue();
    if (m_delegate) m_delegate->vignetteBrightnessSliderValueChanged(selectedType, position / 100);
}

void VignetteView::onVignetteResetTouched() {
    // Reset clears both tabs' records, not just the selected one, before the delegate hears of it.
    for (auto& v : brightnessArray)
        if (v) v->value = 0;
    updateUiForVignetteValue();
    if (m_delegate) m_delegate->resetClicked();
}

} // namespace tintora
