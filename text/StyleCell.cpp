#include "text/StyleCell.h"

namespace tintora {

namespace ui = platform::ui;

void StyleCell::didCreate() {
    CollectionViewCell::didCreate();
    lblName = ui::Label::create();
    lblName->accessibilityIdentifier = "lblName";
    lblName->setTextColor(ui::Color::white());
    lblName->setTextAlignment(ui::TextAlignment::Center);
    // A long family name ("League Spartan") shrinks to the cell rather than losing its ends.
    lblName->adjustsFontSizeToFitWidth = true;
    lblName->minimumScaleFactor = 0.6;
    lblName->setAlpha(0.5);
    contentView()->addSubview(lblName);
    setBorderColor(ui::Color::white());
    setBorderWidth(0.2);
    setCornerRadius(3);
}

// Laid out once the cell has its size: a cell is made empty, and a label inset from an
// empty content view would end up wider than the cell it sits in.
void StyleCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    lblName->setFrame(contentView()->bounds().insetBy(4, 0));
}

void StyleCell::select() {
    auto self = std::static_pointer_cast<StyleCell>(shared_from_this());
    if (auto parent = superview()) parent->bringSubviewToFront(self);
    ui::View::animateWithDuration(kAnimationDuration, [self] {
        self->lblName->setAlpha(1);
        self->setBorderWidth(1);
    });
}

void StyleCell::deselect() {
    auto self = std::static_pointer_cast<StyleCell>(shared_from_this());
    ui::View::animateWithDuration(kAnimationDuration, [self] {
        self->lblName->setAlpha(0.5);
        self->setBorderWidth(0.2);
    });
}

} // namespace tintora
