/*
 * Adds a close button to the section header and turns its tap into a notification, so the header
 * needs no reference to the screen that closes.
 */
#include "engagement/VRNMoreAppsSH.h"

#include "platform/foundation/NotificationCenter.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;
using platform::graphics::Rect;

void VRNMoreAppsSH::didCreate() {
    SectionHeader::didCreate();
    if (bounds().size.height <= 0) setFrame(Rect{0, 0, 375, kHeight});
    btnClose = ui::Button::create(ui::ButtonType::Custom);
    btnClose->setTitle("\u2715");
    btnClose->setTitleColor(Color::fromBytes(0x38, 0x38, 0x38));
    btnClose->accessibilityIdentifier = "sectionBtnClosePressed";
    // The header holds the button and the button holds this closure, so a strong capture would
    // keep both alive for good.
    std::weak_ptr<ui::View> weak = weak_from_this();
    btnClose->addTarget(
        [weak](ui::Control&) {
            if (auto self = std::static_pointer_cast<VRNMoreAppsSH>(weak.lock()))
                self->sectionBtnClosePressed();
        },
        ui::ControlEventTouchUpInside);
    addSubview(btnClose);
}

void VRNMoreAppsSH::layoutSubviews() {
    SectionHeader::layoutSubviews();
    // In a header 375 wide the button spans 321 to 365, leaving 10 at the right.
    btnClose->setFrame(Rect{bounds().size.width - 54, (bounds().size.height - 44) / 2, 44, 44});
}

void VRNMoreAppsSH::sectionBtnClosePressed() {
    platform::foundation::NotificationCenter::defaultCenter().post(kSectionBtnClosePressedNotification);
}

} // namespace tintora
