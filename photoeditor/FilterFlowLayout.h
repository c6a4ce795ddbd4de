#pragma once
// The filter strip's layout: the platform's flow layout as it is.

#include "platform/ui/CollectionViewFlowLayout.h"

namespace tintora {

class FilterFlowLayout : public platform::ui::CollectionViewFlowLayout {
public:
    using CollectionViewFlowLayout::CollectionViewFlowLayout;
};

} // namespace tintora
