#pragma once
// The filter panel's category tabs: the light tab bar as it is.

#include "ui/QuenbyTabToolbar.h"

namespace tintora {

class FilterTabToolBar : public QuenbyTabToolbar {
public:
    using QuenbyTabToolbar::QuenbyTabToolbar;
    std::string className() const override { return "FilterTabToolBar"; }
};

} // namespace tintora
