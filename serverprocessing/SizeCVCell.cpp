/*
 * Builds the label once at creation, stretches it over the whole cell at each layout pass, and
 * shows selection through a border and a fill that change together.
 */
#include "serverprocessing/SizeCVCell.h"

#include "serverprocessing/PickerColors.h"

namespace tintora {

using namespace platform::ui;

void SizeCVCell::didCreate() {
    CollectionViewCell::didCreate();
    sizeCVLabel = Label::create();
    sizeCVLabel->setTextAlignment(TextAlignment::Center);
    sizeCVLabel->setTextColor(Color::white());
    sizeCVLabel->setFont(Font::systemFont(13, platform::graphics::FontWeight::Medium));
    contentView()->addSubview(sizeCVLabel);
    setCornerRadius(10);
    setClipsToBounds(false);
    setBorderColor(PickerColors::border());
    setSelectedState(false);
}

void SizeCVCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    sizeCVLabel->setFrame(bounds());
}

void SizeCVCell::setSelectedState(bool selected) {
    m_selected = selected;
    // Both properties are written in either state, because a reused cell may still carry the
    // marked look of its previous item.
    setBorderWidth(selected ? 1.5 : 0);
    setBackgroundColor(selected ? PickerColors::selected() : Color::clear());
}

} // namespace tintora
