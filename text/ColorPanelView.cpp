/*
 * Joins a swatch strip, a free colour picker, an invert button and a transparency slider, and
 * passes what the user does with them to one weakly held delegate. A tapped swatch either opens
 * the picker or offers its colour to the delegate; the picker reports colours while the user is
 * choosing, then a finish or a cancel. Only a finished colour that the delegate accepts is stored
 * as the last selection, and a cancel goes back to that one. Colour index 0 stands for the free
 * picker, other indexes for swatches.
 */
#include "text/ColorPanelView.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "text/StyleController.h"
#include "text/VRColorCollectionView.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;

void ColorPanelView::didCreate() {
    View::didCreate();
    accessibilityIdentifier = "ColorPanelView";
    // shared_from_this needs an object already owned by a shared_ptr, so this wiring could not be
    // done in the constructor.
    auto self = std::static_pointer_cast<ColorPanelView>(shared_from_this());
    const ui::Rect b = bounds();
    viewColorPicker = ColorPickerView::create(ui::Rect(0, 0, b.width(), b.height()));
    viewColorPicker->setCustomDelegate(std::static_pointer_cast<ColorPickerViewDelegate>(self));
    lastSelectedColorProperty = std::make_shared<ColorProperty>();
    // Starts on a swatch and not on the picker's index 0, so a cancel before any choice has a
    // swatch to return to.
    lastSelectedColorProperty->colorIndex = 1;
    lastSelectedColorProperty->colorOriginal = Color::black();
    lastSelectedColorProperty->colorInverse = Color::white();
    pointColorPickerCrossCenter = viewColorPicker->bounds().center();

    viewColColor = VRColorCollectionView::initWithFrame(ui::Rect(0, 0, b.width(), b.height() * 0.5));
    viewColColor->accessibilityIdentifier = "viewColColor";
    viewColColor->setColorCollectionViewDelegate(std::static_pointer_cast<ColorCollectionViewDelegate>(self));
    addSubview(viewColColor);

    // The panel owns the controls and they own these callbacks; a strong pointer in them would
    // form a cycle and keep the panel alive.
    std::weak_ptr<ColorPanelView> weak = self;
    btnInvert = ui::Button::create(ui::ButtonType::Custom);
    btnInvert->setTitle("Invert");
    btnInvert->accessibilityIdentifier = "btnInvertPressed";
    btnInvert->setFrame(ui::Rect(8, b.height() * 0.55, 70, b.height() * 0.4));
    btnInvert->addTarget(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->btnInvertPressed();
        },
        ui::ControlEventTouchUpInside);
    addSubview(btnInvert);
    // The 94 is the left offset of 86 plus 8 on the right: a 375-wide panel gets a slider of 281,
    // and a very narrow one still gets 1.
    slTransparency = VRNSlider::create(ui::Rect(86, b.height() * 0.55, std::max(1.0, b.width() - 94), 31));
    slTransparency->accessibilityIdentifier = "slTransparency";
    slTransparency->setValue(1);
    slTransparency->addTarget(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->slTransparencyValueChanged();
        },
        ui::ControlEventValueChanged);
    addSubview(slTransparency);
}

void ColorPanelView::setInvertButtonSelection(bool selected) {
    btnInvert->setSelected(selected);
}

void ColorPanelView::btnInvertPressed() {
    btnInvert->setSelected(!btnInvert->isSelected());
    if (auto d = m_delegate.lock()) d->invertValueChanged(btnInvert->isSelected());
}

void ColorPanelView::slTransparencyValueChanged() {
    if (auto d = m_delegate.lock()) d->opacityDidChanged(slTransparency->value());
}

bool ColorPanelView::isColorLight(const Color& c) {
    // The weights add up to 1000. With channels from 0 to 1, pure green gives 0.587 and is light,
    // so its inverse is black; pure red gives 0.299 and gets white.
    return (299 * c.red + 587 * c.green + 114 * c.blue) / 1000 >= 0.5;
}

Color ColorPanelView::getInverseColorOfColor(const Color& c) {
    return isColorLight(c) ? Color::black() : Color::white();
}

void ColorPanelView::showPicker(const std::shared_ptr<ColorPanelViewDelegate>&) {
    const ui::Rect b = bounds();
    // The picker starts just below the panel's bounds and slides up over it.
    viewColorPicker->setFrame(ui::Rect(0, b.height(), b.width(), b.height()));
    addSubview(viewColorPicker);
    auto& app = ui::Application::shared();
    // Touches are ignored while the picker slides. The matching end call sits outside the weak
    // check, so input comes back even if the panel has gone by then.
    app.beginIgnoringInteractionEvents();
    std::weak_ptr<ColorPanelView> weak = std::static_pointer_cast<ColorPanelView>(shared_from_this());
    ui::View::animateWithDuration(
        0.2, [picker = viewColorPicker, b] { picker->setFrame(ui::Rect(0, 0, b.width(), b.height())); },
        [weak](bool) {
            if (auto s = weak.lock())
                if (s->lastSelectedColorProperty->colorIndex != 0)
                    s->viewColorPicker->imgViewCrossHair->setCenter(s->pointColorPickerCrossCenter);
            ui::Application::shared().endIgnoringInteractionEvents();
        });
}

void ColorPanelView::finishColorSelectionWithColorProperty(const std::shared_ptr<ColorProperty>& property) {
    if (!property) return;
    auto d = m_delegate.lock();
    // The first swatch opens the picker only if it is not already showing and the delegate names a
    // parent view; otherwise it is handled like any other swatch.
    if (property->colorIndex == 0 && !viewColorPicker->superview() && d && d->parentView()) {
        showPicker(d);
        return;
    }
    if (d) {
        const Color pattern = StyleController::patternColorNamed(property->strColorImageName);
        if (d->finishPickingColor(pattern, property->colorInverse)) {
            lastSelectedColorProperty->colorIndex = property->colorIndex;
            lastSelectedColorProperty->colorOriginal = pattern;
            lastSelectedColorProperty->colorInverse = property->colorInverse;
        }
    }
    // A swatch has no position in the picker, so the crosshair goes back to the middle, whether or
    // not the delegate took the colour.
    pointColorPickerCrossCenter = {bounds().width() / 2, bounds().height() / 2};
    if (viewColorPicker->imgViewCrossHair)
        viewColorPicker->imgViewCrossHair->setCenter(pointColorPickerCrossCenter);
}

// A passing colour is reported but not stored, so a cancel can still restore the last accepted
// one.
void ColorPanelView::currentColorSelectionOfColorPicker(const std::optional<Color>& color) {
    if (!color) return;
    if (auto d = m_delegate.lock()) d->colorSelectionOfColorPicker(*color, getInverseColorOfColor(*color));
}

void ColorPanelView::didFinishColorSelectionOfColorPicker(const Color& color) {
    auto d = m_delegate.lock();
    if (!d) return;
    const Color inverse = getInverseColorOfColor(color);
    if (!d->finishPickingColor(color, inverse)) return;
    // Marks the choice as a free pick, which has no swatch to go back to.
    lastSelectedColorProperty->colorIndex = 0;
    lastSelectedColorProperty->colorOriginal = color;
    lastSelectedColorProperty->colorInverse = inverse;
    if (viewColorPicker->imgViewCrossHair)
        pointColorPickerCrossCenter = viewColorPicker->imgViewCrossHair->center();
}

void ColorPanelView::didCancelColorSelectionOfColorPicker() {
    auto d = m_delegate.lock();
    // Nothing is restored unless the delegate says it handles the cancel.
    if (!d || !d->colorSelectionOfColorPickerCanceled()) return;
    const auto index = lastSelectedColorProperty->colorIndex;
    if (index != 0) {
        // Back to the swatch that was in use, as if it were tapped again.
        viewColColor->collectionViewDidSelectItemAtIndexPath(viewColColor.get(),
                                                             ui::IndexPath(0, int(index)));
        return;
    }
    // A free pick has no swatch to select again, so its colour goes straight to the delegate, with
    // black if none was stored.
    const Color last = lastSelectedColorProperty->colorOriginal.value_or(Color::black());
    d->finishPickingColor(last, getInverseColorOfColor(last));
}

} // namespace tintora
