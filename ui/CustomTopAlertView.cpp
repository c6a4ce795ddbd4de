/*
 * Builds a banner from an icon and a centred label inside one content view, and sets both in a row
 * near the bottom of the band. Filling the banner only changes content and visibility and then
 * asks for layout; the layout pass reads the icon's visibility to decide how much room the text
 * gets.
 */
#include "ui/CustomTopAlertView.h"

namespace tintora {

using namespace platform::ui;

std::shared_ptr<CustomTopAlertView> CustomTopAlertView::create(const Rect& frame) {
    return make<CustomTopAlertView>(frame);
}

void CustomTopAlertView::didCreate() {
    m_content = View::create(bounds());
    m_content->autoresizingMask = FlexibleWidth | FlexibleHeight;
    auto icon = ImageView::create();
    icon->accessibilityIdentifier = "alertImageView";
    auto label = Label::create();
    label->accessibilityIdentifier = "alertLabel";
    label->setTextAlignment(TextAlignment::Center);
    m_content->addSubview(icon);
    m_content->addSubview(label);
    addSubview(m_content);
    // These members are weak, so after this method the view tree is what keeps the icon and label
    // alive.
    alertImageView = icon;
    alertLabel = label;

    setClipsToBounds(true);
    setCornerRadius(16);
    maskedCorners = MinXMaxYCorner | MaxXMaxYCorner;
    setBackgroundColor(defaultBackgroundColor);
    label->setTextColor(defaultAletTextColor);
    accessibilityIdentifier = "CustomTopAlertView";
}

void CustomTopAlertView::layoutSubviews() {
    Rect b = bounds();
    m_content->setFrame(b);
    // The text sits in the lower part of the band, below the status bar.
    double rowHeight = 30;
    // The row ends 6 points above the bottom edge: a 64-point band puts it at y = 28, an 84-point
    // band at 48.
    double y = b.height() - rowHeight - 6;
    auto icon = alertImageView.lock();
    auto label = alertLabel.lock();
    bool showIcon = icon && !icon->isHidden();
    if (icon) icon->setFrame(Rect(16, y + 3, 24, 24));
    // Beside an icon the text starts at 16 + 24 + 8 = 48; either way it ends 16 points before the
    // right edge.
    if (label) label->setFrame(Rect(showIcon ? 48 : 16, y, b.width() - (showIcon ? 64 : 32), rowHeight));
}

void CustomTopAlertView::configure(ImagePtr image, const std::optional<std::string>& text) {
    if (auto label = alertLabel.lock()) {
        label->setHidden(!text.has_value());
        if (text) label->setText(*text);
    }
    if (auto icon = alertImageView.lock()) {
        icon->setHidden(image == nullptr);
        icon->setImage(image);
    }
    setNeedsLayout();
}

} // namespace tintora
