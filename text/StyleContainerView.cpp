#include "text/StyleContainerView.h"

namespace tintora {

void StyleContainerView::didCreate() {
    ResizeableContainerView::didCreate();
    accessibilityIdentifier = "StyleContainerView";
}

} // namespace tintora
