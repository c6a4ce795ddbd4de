/*
 * Builds the recolour panel's views and passes what the user does in them to a weakly held owner.
 * didCreate lays out the tab strip and the palette, then initialize fills them and makes the first
 * selections before an owner exists. The picker is made on first use and kept; while it is up the
 * panel is faded out, and both ways of closing it bring the panel back.
 */
#include "selectivecolor/TNRecolorPanel.h"

#include "device/NotchDetector.h"
#include "projects/services/UserPreference.h"

namespace tintora {

using namespace platform::ui;
using platform::graphics::Color;

void TNRecolorPanel::didCreate() {
    View::didCreate();
    accessibilityIdentifier = "recolorPanel";
    setBackgroundColor(Color(0.16, 0.16, 0.16, 1));
    const double w = bounds().width();
    viewRecolorModeContainer = View::create(Rect(0, 0, w, kToolbarStripHeight));
    viewRecolorModeContainer->accessibilityIdentifier = "viewRecolorModeContainer";
    viewRecolorModeContainer->autoresizingMask = FlexibleWidth;
    addSubview(viewRecolorModeContainer);
    const double stripTop = kToolbarStripHeight + 6;
    // Takes the height left under the tabs, held between 35 and 50: a panel 90 high leaves 90 - 46
    // = 44, one 130 high gets 50, and one 70 high gets 35 and runs past the bottom.
    colorCollectionView = TNColorCollectionView::initWithFrame(
        Rect(0, stripTop, w, std::max(35.0, std::min(50.0, bounds().height() - stripTop))));
    colorCollectionView->accessibilityIdentifier = "colorCollectionView";
    colorCollectionView->autoresizingMask = FlexibleWidth;
    addSubview(colorCollectionView);
    initialize();
}

void TNRecolorPanel::initialize() {
    recolorToolbar = TNRecolorToolbar::initWithToolInfo<TNRecolorToolbar>({"Multiply", "Replace"});
    recolorToolbar->accessibilityIdentifier = "recolorToolbar";
    recolorToolbar->updateToolBarSize(viewRecolorModeContainer->bounds().width(),
                                      recolorToolbar->bounds().height());
    recolorToolbar->setFrame(viewRecolorModeContainer->bounds());
    recolorToolbar->autoresizingMask = FlexibleWidth;
    // Needs a shared_ptr to exist already, so this can't be moved into the constructor.
    auto self = std::static_pointer_cast<TNRecolorPanel>(std::static_pointer_cast<View>(shared_from_this()));
    recolorToolbar->setCustomDelegate(self);
    viewRecolorModeContainer->addSubview(recolorToolbar);
    // The owner is not set yet, so this first press reports nothing: the owner starts with
    // algorithm 0 by itself.
    recolorToolbar->selectDefaultTool(0);

    colorCollectionView->setCustomDelegate(self);
    colorCollectionView->setArrCellColor(UserPreference::defaultPreference()->preferredColors());
    colorCollectionView->reloadData();
    colorCollectionView->layoutIfNeeded();
    // Position 0 is the picker's cell, so 1 is the first colour. The reload and layout come first
    // so that the cell exists when it is selected.
    colorCollectionView->selectItemAtPosition(1, false);
}

std::optional<Color> TNRecolorPanel::getSelectedColor() const {
    return colorCollectionView->getSelectedColor();
}

void TNRecolorPanel::tabToolPressed(long index) {
    if (auto d = customDelegate()) d->recolorAlgorithmChangedTo(index);
}

void TNRecolorPanel::colorSelectedFromColorCollection(const Color& color) {
    if (auto d = customDelegate()) d->colorSelectedFromRecolorPanel(color);
}

// The size is settled at the first call, so later changes of the panel or the owner's answer don't
// reach the picker. The owner's size wins over the panel's own.
void TNRecolorPanel::initColorPicker() {
    if (viewColorPicker) return;
    std::optional<Size> size;
    if (auto d = customDelegate()) size = d->colorPickerSize();
    if (!size) {
        size = bounds().size;
        if (NotchDetector::hasNotch()) size->height += 34;
    }
    viewColorPicker = TNColorPickerView::initWithFrame(Rect(0, 0, size->width, size->height));
    viewColorPicker->setCustomDelegate(
        std::static_pointer_cast<TNRecolorPanel>(std::static_pointer_cast<View>(shared_from_this())));
}

// Reports the picker's colour at once, before the user moves anything in it. Without an owner the
// picker is made but not shown.
void TNRecolorPanel::colorPickerSelectedFromColorCollection() {
    initColorPicker();
    auto d = customDelegate();
    if (auto c = viewColorPicker->getCurrentColorOfColorPicker(); c && d)
        d->colorSelectedFromRecolorPanel(*c);
    if (!d) return;
    // The owner may hold the completion for long, so it must not keep the panel alive; the short
    // fade does hold it until it ends.
    std::weak_ptr<View> weakSelf = shared_from_this();
    d->presentColorPicker(viewColorPicker, true, [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        View::animateWithDuration(0.2, [self] { self->setAlpha(0); });
    });
}

// Reported as the choice changes, but not remembered; only a finished selection reaches the
// preferences.
void TNRecolorPanel::currentColorSelectionOfColorPicker(const Color& color) {
    if (auto d = customDelegate()) d->colorSelectedFromRecolorPanel(color);
}

void TNRecolorPanel::didFinishColorSelectionOfColorPicker(const Color& color) {
    if (auto d = customDelegate()) d->colorSelectedFromRecolorPanel(color);
    auto preference = UserPreference::defaultPreference();
    preference->updatePreferredColor(color);
    // Read back after the update, so that the strip shows the changed list.
    colorCollectionView->setArrCellColor(preference->preferredColors());
    colorCollectionView->reloadData();
    colorCollectionView->layoutIfNeeded();
    colorCollectionView->selectItemAtPosition(1, true);
    // Visible again before the picker leaves, so the panel is there behind it.
    setAlpha(1);
    viewColorPicker->dismissSelfFromParentAnimated(true);
}

// Reports no colour and leaves the preferences and the strip as they were.
void TNRecolorPanel::didCancelColorSelectionOfColorPicker() {
    setAlpha(1);
    if (viewColorPicker) viewColorPicker->dismissSelfFromParentAnimated(true);
}

} // namespace tintora
