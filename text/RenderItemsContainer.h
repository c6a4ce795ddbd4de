#pragma once
// What the view generator makes of one layout: the item's content view and its line views.

#include "text/StyleTextView.h"

#include <memory>
#include <vector>

namespace tintora {

class RenderItemsContainer {
public:
    std::shared_ptr<StyleTextView> viewContainer;
    std::vector<platform::ui::ViewPtr> renderItems;
};

using RenderItemsContainerPtr = std::shared_ptr<RenderItemsContainer>;

} // namespace tintora
