/*
 * Creates the title label once and places it again on each layout pass. Measuring there lets
 * changed text get a new size: a 20-point label in a 40-point header sits at y 10.
 */
#include "engagement/SectionHeader.h"

namespace tintora {

void SectionHeader::didCreate() {
    platform::ui::CollectionReusableView::didCreate();
    labelHeader = platform::ui::Label::create();
    labelHeader->accessibilityIdentifier = "labelHeader";
    addSubview(labelHeader);
}

void SectionHeader::layoutSubviews() {
    platform::ui::CollectionReusableView::layoutSubviews();
    labelHeader->sizeToFit();
    auto frame = labelHeader->frame();
    frame.origin = {10, (bounds().size.height - frame.size.height) / 2};
    labelHeader->setFrame(frame);
}

} // namespace tintora
