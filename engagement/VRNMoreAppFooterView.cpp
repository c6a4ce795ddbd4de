/*
 * Shows a bold heading over a two-line message, both centred. The wording is chosen in didCreate,
 * and layoutSubviews places the pair around the view's vertical middle.
 */
#include "engagement/VRNMoreAppFooterView.h"

#include "vrnkit/VRNInternetConnection.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::Rect;

void VRNMoreAppFooterView::didCreate() {
    ui::CollectionReusableView::didCreate();
    lblAlertHeader = ui::Label::create("No apps yet");
    lblAlertHeader->setFont(Font::boldSystemFont(20));
    lblAlertHeader->setTextColor(Color::fromBytes(0x38, 0x38, 0x38));
    lblAlertHeader->setTextAlignment(ui::TextAlignment::Center);
    lblAlertHeader->accessibilityIdentifier = "lblAlertHeader";
    lblAlertBody = ui::Label::create("The maker's apps will be listed here.");
    lblAlertBody->setFont(Font::systemFont(15));
    lblAlertBody->setTextColor(Color::fromBytes(0x6E, 0x6E, 0x73));
    lblAlertBody->setTextAlignment(ui::TextAlignment::Center);
    lblAlertBody->setNumberOfLines(2);
    lblAlertBody->accessibilityIdentifier = "lblAlertBody";
    addSubview(lblAlertHeader);
    addSubview(lblAlertBody);
    // The connection is read once, at creation. A later change leaves the wording as it is until
    // something sets the labels again.
    if (!vrnkit::VRNInternetConnection::sharedInstance().isInternetConnected()) {
        lblAlertHeader->setText(kNoInternetHeader);
        lblAlertBody->setText(kNoInternetBody);
    }
}

void VRNMoreAppFooterView::layoutSubviews() {
    ui::CollectionReusableView::layoutSubviews();
    const double w = bounds().size.width, h = bounds().size.height;
    // In a view 200 high the heading runs from 60 to 88 and the message from 92 to 136, leaving a
    // gap of 4. The width of w - 40 keeps 20 free on each side.
    lblAlertHeader->setFrame(Rect{20, h / 2 - 40, w - 40, 28});
    lblAlertBody->setFrame(Rect{20, h / 2 - 8, w - 40, 44});
}

} // namespace tintora
