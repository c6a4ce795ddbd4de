/*
 * Adds an image and a label as subviews and keeps only weak pointers, so the view tree owns them.
 */
#include "ui/CustomAlert.h"

namespace tintora {

void CustomAlert::didCreate() {
    auto image = platform::ui::ImageView::create();
    image->accessibilityIdentifier = "alertImage";
    auto label = platform::ui::Label::create();
    label->accessibilityIdentifier = "alertLabel";
    addSubview(image);
    addSubview(label);
    alertImage = image;
    alertLabel = label;
}

} // namespace tintora
