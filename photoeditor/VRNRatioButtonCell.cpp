/*
 * Shows one ratio button as an image fitted inside the cell, resized with it at each layout.
 */
#include "photoeditor/VRNRatioButtonCell.h"

#include "platform/foundation/Bundle.h"
#include "ui/ImageEffects.h"

namespace tintora {

namespace ui = platform::ui;

void VRNRatioButtonCell::didCreate() {
    CollectionViewCell::didCreate();
    imgView = ui::ImageView::create();
    imgView->contentMode = ui::ContentMode::ScaleAspectFit;
    // Touches pass through the image to the cell.
    imgView->userInteractionEnabled = false;
    imgView->setFrame(contentView()->bounds());
    contentView()->addSubview(imgView);
}

void VRNRatioButtonCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    imgView->setFrame(contentView()->bounds());
}

// The name is also kept as the accessibility label, so it changes along with the selected state.
void VRNRatioButtonCell::showImageNamed(const std::string& name) {
    imageName = name;
    accessibilityLabel = name;
    imgView->setImage(ImageEffects::vrn_imageWithName(name, platform::foundation::Bundle::main()));
}

} // namespace tintora
