/*
 * Builds a title item shrunk to fit its label, then changes the label's colour and font as the
 * selection moves. Items must come from initWithFrame, because the other methods use the label and
 * the configuration without checking them.
 */
#include "mediapicker/DLTitleBarItemView.h"

#include <algorithm>

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;

std::shared_ptr<DLTitleBarItemView> DLTitleBarItemView::initWithFrame(const gfx::Rect& frame,
                                                                      const std::string& title,
                                                                      DLTitleBarItemConfigurationPtr config) {
    if (!config) config = std::make_shared<DLTitleBarItemConfiguration>();
    auto item = ui::make<DLTitleBarItemView>(frame);
    item->title = title;
    item->config = config;
    auto label = ui::Label::create(title, gfx::Rect(0, 0, frame.width(), frame.height()));
    // Measured in the selected font and switched to the normal one below, so selecting a title
    // does not call for a new width.
    label->setFont(config->itemSelectionFont);
    label->setBackgroundColor(gfx::Color::clear());
    label->setTextColor(config->itemNormalColor);
    label->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
    label->sizeToFit();
    gfx::Rect lf = label->frame();
    // In a frame 100 wide, a title of 140 is cut to 100 with an ellipsis, and one of 60 makes the
    // item 60 wide.
    lf.size.width = std::min(lf.width(), frame.width());
    label->setFrame(lf);
    label->autoresizingMask =
        ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleTopMargin | ui::FlexibleBottomMargin;
    item->setFrame(gfx::Rect(frame.origin.x, frame.origin.y, lf.width(), lf.height()));
    item->setBackgroundColor(gfx::Color::clear());
    label->setFont(config->itemNormalFont);
    label->accessibilityIdentifier = title;
    item->addSubview(label);
    item->titleLabel = label;
    item->width = item->frame().width();
    return item;
}

gfx::Color DLTitleBarItemView::blend(const gfx::Color& n, const gfx::Color& s, double p) {
    // A component going from 0.4 to 0.2 is 0.35 at p 0.25.
    return gfx::Color(n.red * (1 - p) + s.red * p, n.green * (1 - p) + s.green * p,
                      n.blue * (1 - p) + s.blue * p, 1.0);
}

// Changes only the colour; the font and the selected flag wait for setSelected.
void DLTitleBarItemView::setSelectionPercent(double percent) {
    titleLabel->setTextColor(blend(config->itemNormalColor, config->itemSelectedColor, percent));
}

void DLTitleBarItemView::setSelected(bool selected) {
    isSelectedFlag = selected;
    titleLabel->setFont(selected ? config->itemSelectionFont : config->itemNormalFont);
    titleLabel->setTextColor(selected ? config->itemSelectedColor : config->itemNormalColor);
}

} // namespace mediapicker
