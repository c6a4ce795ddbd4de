/*
 * Lays out a picture on the left with a bold line and a smaller two-line text to its right. The
 * subviews are made once in `didCreate`; texts and frames are set on every layout pass, so a new
 * `handle` shows only after the next one.
 */
#include "app/FooterView.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::Rect;

void FooterView::didCreate() {
    ui::View::didCreate();
    imgView = ui::ImageView::create(nullptr);
    imgView->accessibilityIdentifier = "imgView";
    lblTitle = ui::Label::create();
    lblTitle->setFont(Font::boldSystemFont(14));
    lblTitle->setTextColor(Color::fromBytes(0x38, 0x38, 0x38));
    lblTitle->accessibilityIdentifier = "lblTitle";
    lblSubTitle = ui::Label::create();
    lblSubTitle->setFont(Font::systemFont(12));
    lblSubTitle->setTextColor(Color::fromBytes(0x6E, 0x6E, 0x73));
    lblSubTitle->setNumberOfLines(2);
    lblSubTitle->accessibilityIdentifier = "lblSubTitle";
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{imgView, lblTitle, lblSubTitle})
        addSubview(v);
}

void FooterView::layoutSubviews() {
    ui::View::layoutSubviews();
    lblTitle->setText("@" + handle);
    lblSubTitle->setText(kSubtitle);
    const double w = bounds().size.width, h = bounds().size.height;
    // The icon keeps 8 points free above and below until it reaches 40: a height of 50 gives 34, a
    // height of 60 gives 40.
    const double icon = std::min(40.0, h - 16);
    imgView->setFrame(Rect{16, (h - icon) / 2, icon, icon});
    const double x = 16 + icon + 12;
    // At a height of 60 the title covers 4 to 24 and the subtitle 26 to 58.
    lblTitle->setFrame(Rect{x, h / 2 - 26, w - x - 16, 20});
    lblSubTitle->setFrame(Rect{x, h / 2 - 4, w - x - 16, 32});
}

} // namespace tintora
