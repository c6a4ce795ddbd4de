/*
 * Creates the label once, fits it to the cell's bounds at each layout pass, and expresses
 * selection through border width and background colour.
 */
#include "serverprocessing/StyleCVCell.h"

#include "serverprocessing/PickerColors.h"

namespace tintora {

using namespace platform::ui;

void StyleCVCell::didCreate() {
    CollectionViewCell::didCreate();
    styleCVLabel = Label::create();
    styleCVLabel->setTextAlignment(TextAlignment::Center);
    styleCVLabel->setTextColor(Color::white());
    styleCVLabel->setFont(Font::systemFont(13, platform::graphics::FontWeight::Medium));
    contentView()->addSubview(styleCVLabel);
    setCornerRadius(10);
    setClipsToBounds(false);
    setBorderColor(PickerColors::border());
    setSelectedState(false);
}

void StyleCVCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    styleCVLabel->setFrame(bounds());
}

void StyleCVCell::setSelectedState(bool selected) {
    m_selected = selected;
    // Each call sets both properties, so a cell reused for an unmarked style loses the outline and
    // fill left from before.
    setBorderWidth(selected ? 1.5 : 0);
    setBackgroundColor(selected ? PickerColors::selected() : Color::clear());
}

} // namespace tintora
