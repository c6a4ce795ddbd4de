/*
 * Gives a text item's container its identifier and minimum content size, and plays a randomly
 * chosen animation over the content's subviews when asked.
 */
#include "text/StyleContainerView.h"

#include "platform/foundation/RandomSource.h"

namespace tintora {

void StyleContainerView::didCreate() {
    ResizeableContainerView::didCreate();
    accessibilityIdentifier = "StyleContainerView";
    setMIN_CONTENT_SIZE(kMinimumContentSize);
}

void StyleContainerView::animateTextViews() {
    if (!contentView) return;
    if (!vrnTextAnimation) {
        // Created on first use and kept, so later calls change only the type.
        vrnTextAnimation = std::make_shared<VRNAnimation>();
        vrnTextAnimation->flAnimationDuration = 0.15;
    }
    // The remainder picks a type from 0 to 11.
    vrnTextAnimation->animationType = long(platform::foundation::RandomSource::system()->next32() % 12);
    vrnTextAnimation->animateViews(contentView->subviews());
}

} // namespace tintora
