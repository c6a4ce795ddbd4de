/*
 * Runs a panel in which one slider serves whichever tune tab is selected. A slider move is
 * snapped, shown in the label, written to the selected tune's record in the project, and then
 * applied through the edit manager. The records hold the positions, so changing tabs or resetting
 * refills the slider from them. The project, the edit manager and the parameters are set from
 * outside, and the steps that need them are skipped while they are null.
 */
#include "photoeditor/TuneView.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "ui/ImageEffects.h"

#include <cmath>
#include <cstdio>

namespace tintora {

namespace ui = platform::ui;
namespace log = platform::foundation::log;

// The position of a title is also the tune kind: a tab's index goes unchanged to getTune, so tab
// 2, Contrast, edits record 2. Reordering the titles alone would make tabs edit the wrong tune.
const std::array<const char*, 11> TuneView::kTitles = {"Brightness", "Saturation", "Contrast", "Hue",
                                                       "Sharpen",    "Warmify",    "RGB",      "Shadow",
                                                       "Highlights", "Exposure",   "Tint"};

TuneView::~TuneView() {
    log::debug("dealloc TuneView");
}

void TuneView::didCreate() {
    setBackgroundColor(ui::Color(0.06, 0.06, 0.06, 1));
    accessibilityIdentifier = "tuneView";
    tabToolbarContainer = ui::View::create(ui::Rect(0, 4, bounds().width(), 40));
    addSubview(tabToolbarContainer);
    labelSliderValue = ui::Label::create("0");
    labelSliderValue->setTextColor(ui::Color::white());
    labelSliderValue->setFont(platform::graphics::Font::systemFont(13));
    labelSliderValue->setTextAlignment(ui::TextAlignment::Center);
    labelSliderValue->accessibilityIdentifier = "labelSliderValue";
    addSubview(labelSliderValue);
    sliderTune = ui::Slider::create();
    sliderTune->setMinimumValue(-100);
    sliderTune->setMaximumValue(100);
    sliderTune->setValue(0);
    sliderTune->accessibilityIdentifier = "sliderTune";
    // This view owns the slider and the button, so a strong pointer in their handlers would form a
    // cycle and keep the panel alive for good.
    std::weak_ptr<TuneView> weak = std::static_pointer_cast<TuneView>(shared_from_this());
    sliderTune->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->sliderTuneAction();
        },
        ui::ControlEventValueChanged);
    addSubview(sliderTune);
    btnReset = ui::Button::create(ui::ButtonType::Custom);
    btnReset->setTitle("Reset");
    btnReset->setTitleColor(ui::Color::white());
    btnReset->setFont(platform::graphics::Font::systemFont(13, platform::graphics::FontWeight::Semibold));
    btnReset->accessibilityIdentifier = "btnTuneReset";
    btnReset->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->btnResetAction();
        },
        ui::ControlEventTouchUpInside);
    addSubview(btnReset);
    awakeFromNib();
}

void TuneView::awakeFromNib() {
    setToolBar();
}

void TuneView::setToolBar() {
    std::vector<std::string> titles(kTitles.begin(), kTitles.end());
    tabToolBar = VRNTabToolbar::initWithToolInfo<PETabToolbar>(titles);
    tabToolBar->setCustomDelegate(std::static_pointer_cast<VRNTabToolbarDelegate>(
        std::static_pointer_cast<TuneView>(shared_from_this())));
    tabToolbarContainer->addSubview(tabToolBar);
    tabToolBar->selectDefaultTool(0);
}

void TuneView::layoutSubviews() {
    const double w = bounds().width();
    tabToolbarContainer->setFrame(ui::Rect(0, 4, w, 40));
    // The 116 points taken off leave room for the label and Reset: at a width of 320 the slider
    // spans 16 to 220, the label 220 to 260 and the button 262 to 314. The lower bound of 1 keeps
    // the width positive in a very narrow panel.
    sliderTune->setFrame(ui::Rect(16, 52, std::max(1.0, w - 16 - 56 - 44), 31));
    labelSliderValue->setFrame(ui::Rect(w - 100, 52, 40, 31));
    btnReset->setFrame(ui::Rect(w - 58, 52, 52, 31));
    if (tabToolbarContainer && tabToolBar) {
        const auto c = tabToolbarContainer->bounds();
        tabToolBar->updateToolBarSize(c.width(), c.height());
        tabToolBar->setFrame(c);
        tabToolBar->updateToolBarContentSize(c.width(), c.height());
        tabToolBar->selectDefaultTool(0);
    }
}

void TuneView::initializeElements() {
    auto thumb = ImageEffects::vrn_imageWithName("PE_seekbar_control", platform::foundation::Bundle::main());
    sliderTune->setThumbImage(thumb, ui::ControlStateNormal);
    sliderTune->setThumbImage(thumb, ui::ControlStateHighlighted);
    initHSBCFilter();
    setDefaultTunes();
}

// Both pointers are borrowed, so whoever sets them must keep the objects alive. With either one
// null, an edit stays in the records and nothing is rendered.
void TuneView::applyEdits() {
    if (peAllEditManager && editParams) peAllEditManager->apply(*editParams);
}

void TuneView::setDefaultTunes() {
    // The tune records are what the chain renders: there is nothing to write until the
    // next apply.
}

void TuneView::tabToolPressed(long index) {
    selectedIndex = index;
    setSliderValueForIndex(index);
}

// An index outside the tune range leaves the slider where it was, and the label is rewritten from
// that old position.
void TuneView::setSliderValueForIndex(std::int64_t index) {
    if (index >= 0 && index < Tune::kTuneCount) updateSliderValueForTune(index);
    labelSliderValue->setText(labelText(sliderTune->value()));
}

void TuneView::updateSliderValueForTune(std::int64_t kind) {
    sliderTune->setMinimumValue(-100);
    sliderTune->setMaximumValue(100);
    auto tune = project ? project->getTune(kind) : nullptr;
    sliderTune->setValue(tune ? tune->sliderValue : 0);
}

double TuneView::snappedSliderPosition(double p) {
    return (p > -2 && p < 2) ? 0 : p;
}

std::string TuneView::labelText(double position) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", int(position));
    return buffer;
}

void TuneView::sliderTuneAction() {
    isTuneChanged = true;
    double p = sliderTune->value();
    // Near the middle the knob itself is moved to 0, so that knob, label and record agree: at 1.5
    // all three become 0.
    if (snappedSliderPosition(p) != p) {
        p = 0;
        sliderTune->setValue(0);
    }
    labelSliderValue->setText(labelText(p));
    setTuneValues(p);
    applyEdits();
}

// Despite its name this also stores: the position goes into the record first, and the record then
// converts it. Without a record nothing is stored and the result is 0.
float TuneView::convertedValueFrom(double sliderPosition, std::int64_t kind) {
    auto tune = project ? project->getTune(kind) : nullptr;
    if (!tune) return 0;
    tune->sliderValue = float(sliderPosition);
    return tune->convertValueFromSliderValue();
}

void TuneView::setTuneValues(double sliderPosition) {
    // The write to the record inside this call is what matters here; the returned value only feeds
    // the log line of four kinds.
    const float value = convertedValueFrom(sliderPosition, selectedIndex);
    const char* named = selectedIndex == TuneKindShadow       ? "Shadow"
                        : selectedIndex == TuneKindHighlights ? "Highlights"
                        : selectedIndex == TuneKindExposure   ? "Exposure"
                        : selectedIndex == TuneKindTint       ? "Tint"
                                                              : nullptr;
    if (named) {
        char line[64];
        std::snprintf(line, sizeof line, "Tune %s %f", named, double(value));
        log::debug(line);
    }
}

void TuneView::btnResetAction() {
    isTuneChanged = true;
    // The records are reset first because the slider and label are refilled from them below.
    if (project) project->resetTune();
    setDefaultTunes();
    setSliderValueForIndex(selectedIndex);
    applyEdits();
}

void TuneView::updateSliderValuesAndShouldApply(bool apply) {
    // Each record gets its own position back, which runs the conversion without moving anything;
    // the slider and label are not touched.
    if (project)
        for (std::int64_t k = 0; k < Tune::kTuneCount; ++k)
            if (auto tune = project->getTune(k)) convertedValueFrom(tune->sliderValue, k);
    if (apply) applyEdits();
}

} // namespace tintora
