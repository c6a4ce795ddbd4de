/*
 * Builds the tile from two stacked subviews, a picture underneath and a button on top that takes
 * the taps. Both are resized to the tile's bounds on each layout pass. A tap runs from the button
 * through a weakly held tile to the app record, which opens the app if it still exists.
 */
#include "app/VRNAppView.h"

#include "engagement/AppPlacement.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;

void VRNAppView::didCreate() {
    ui::View::didCreate();
    imgBackground = ui::ImageView::create(nullptr);
    imgBackground->contentMode = ui::ContentMode::ScaleAspectFill;
    imgBackground->accessibilityIdentifier = "imgBackground";
    addSubview(imgBackground);
    btnVRNApp = ui::make<AllButtonVRNApp>(bounds());
    btnVRNApp->accessibilityIdentifier = "btnVRNAppPressed";
    // The tile owns the button and the button owns this handler, so capturing a strong pointer
    // would form a cycle and keep both alive.
    std::weak_ptr<ui::View> weak = weak_from_this();
    btnVRNApp->addTarget(
        [weak](ui::Control&) {
            if (auto self = std::static_pointer_cast<VRNAppView>(weak.lock())) self->btnVRNAppPressed();
        },
        ui::ControlEventTouchUpInside);
    addSubview(btnVRNApp);
}

void VRNAppView::layoutSubviews() {
    ui::View::layoutSubviews();
    imgBackground->setFrame(bounds());
    btnVRNApp->setFrame(bounds());
}

void VRNAppView::addShadow() {
    setCornerRadius(kCornerRadius);
    shadow.color = Color::black();
    shadow.opacity = 0.1;
    shadow.radius = 3;
    shadow.offset = {0, 3};
}

// The button's background is cleared so that the picture under it shows through. addShadow must
// run first, because it sets the corner radius that is copied to both subviews here. Clipping is
// set on the subviews and not on the tile, whose shadow falls outside its bounds.
void VRNAppView::adjustViewsWithImage(const platform::graphics::ImagePtr& image) {
    btnVRNApp->setBackgroundColor(Color::clear());
    addShadow();
    imgBackground->setImage(image);
    imgBackground->setCornerRadius(cornerRadius());
    imgBackground->setClipsToBounds(true);
    btnVRNApp->setCornerRadius(cornerRadius());
    btnVRNApp->setClipsToBounds(true);
}

void VRNAppView::configureViewForImage(const platform::graphics::ImagePtr& image, const std::string&) {
    // The picture goes to the button here, so the image view beneath is emptied to keep an earlier
    // one from lying under it.
    imgBackground->setImage(nullptr);
    btnVRNApp->configureViewForImage(image, "Color Splash");
}

void VRNAppView::btnVRNAppPressed() {
    if (auto info = m_appInfo.lock()) info->openAppWithPlacement(std::string(AppPlacement::kMenu));
}

} // namespace tintora
