/*
 * Keeps the lens-blur records, the slider and the delegate in step. A slider move is stored as a
 * fraction in the selected tab's record, the slider is set again from that record, and the
 * delegate hears last. Choosing a tab or replacing the records sets the slider without a call to
 * the delegate.
 */
#include "photoeditor/LensBlurView.h"

#include <algorithm>

namespace tintora {

namespace ui = platform::ui;

std::shared_ptr<LensBlurView> LensBlurView::createInView(const ui::ViewPtr& host) {
    auto panel = ui::make<LensBlurView>(ui::Rect());
    panel->buildInView(host,
                       VRNTabToolbar::initWithToolInfo<PETabToolbar>({"Blur", "Transition", "Vignette"}),
                       "lensBlurPanel");
    // Every tab runs from 0 to 100: a negative position would mean a negative blur radius
    // or a transition band narrower than the handle's minimum gap.
    panel->addSlider(0, 100, "lensBlurSlider");
    panel->updateSliderForType(panel->selectedType);
    return panel;
}

void LensBlurView::commonInit() {
    controls.clear();
    // A new record keeps no slider range: only a stored one brings its own.
    for (std::int64_t type = 0; type < 3; ++type)
        controls.push_back(LensBlurControl::initWithType(type, 0, 0, 0, ui::Rect()));
    selectedType = 0;
}

LensBlurControl* LensBlurView::recordOfType(std::int64_t type) const {
    // Null entries are skipped, and the first of two records with the same type wins.
    for (const auto& c : controls)
        if (c && c->type == type) return c.get();
    return nullptr;
}

void LensBlurView::setLensBlurControls(std::vector<std::shared_ptr<LensBlurControl>> records) {
    controls = std::move(records);
    updateSliderForType(selectedType);
}

double LensBlurView::getSliderValueForType(std::int64_t type) const {
    const auto* r = recordOfType(type);
    return r ? r->value : 0;
}

void LensBlurView::setSliderValueForType(std::int64_t type, double value) {
    // A type without a record drops the value, and its slider then goes back to 0.
    if (auto* r = recordOfType(type)) r->value = value;
}

void LensBlurView::tabToolPressed(long index) {
    handleBlurSelectionForType(index);
}

void LensBlurView::handleBlurSelectionForType(long index) {
    selectedType = index;
    updateSliderForType(index);
}

void LensBlurView::updateSliderForType(long type) {
    showSliderPosition(getSliderValueForType(type) * 100);
}

void LensBlurView::onSliderValueChanged(double position) {
    // A position of 130 becomes 100 and is stored as 1.0; 37 is stored as 0.37.
    position = std::clamp(position, 0.0, 100.0);
    setSliderValueForType(selectedType, position / 100);
    updateSliderForType(selectedType);
    if (m_delegate) m_delegate->lensBlurSliderValueChanged(selectedType, position / 100);
}

void LensBlurView::onResetButtonTouched() {
    // Reset clears the records of every tab, and does so before the delegate is called, so it
    // reads zeros.
    for (auto& c : controls)
        if (c) c->value = 0;
    updateSliderForType(selectedType);
    if (m_delegate) m_delegate->onResetButtonClicked();
}

} // namespace tintora
